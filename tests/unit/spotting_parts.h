// The spotting parts as the window holds them: the fields, the PSK Reporter unit over a
// recording library, the DX Summit retries over a recording client, the journal and the outbox
// in memory, the ledger and the gates, all on a clock the test moves, and the spotting over them.
// Both destinations are ticked, with My Call and My Grid filled in.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/program_state.h"
#include "fake_form.h"
#include "journal/spot_journal.h"
#include "memory_journal_file.h"
#include "spots/psk_reporter.h"
#include "spots/server_hosts.h"
#include "spots/spot_checks.h"
#include "spots/dx_summit_retries.h"
#include "spots/spot_dispatcher.h"
#include "spots/spot_ledger.h"
#include "spots/spotting.h"
#include "spots_fakes.h"

namespace spotwright::testing {

class SpottingParts {
 public:
  static constexpr std::int64_t kStart = 1798386372;  // 2026-12-27T15:46:12Z

  SpottingParts() {
    form.SetEditText(Edit::MyCall, u"DL1ABC");
    form.SetEditText(Edit::MyGrid, u"JO31");
    form.SetChecked(CheckBox::PskReporter, true);
    form.SetChecked(CheckBox::DxSummit, true);
  }

  // The send timer fires with these texts in the fields.
  void SendWith(std::u16string_view callsign, std::u16string_view megahertz) {
    form.SetEditText(Edit::Callsign, callsign);
    form.SetEditText(Edit::Freq, megahertz);
    spotting.SendFromForm();
  }

  std::int64_t clock = kStart;
  FakeForm form;
  ProgramState state;
  RecordingLibrary library;
  PskReporter reporter{library};
  RecordingDxSummit dx_summit;  // under the retries, which only pass the requests on here
  RetryingDxSummit retrying{dx_summit, [this] { return clock; }};
  ServerHosts hosts;
  MemoryJournalFile file;
  SpotJournal journal{&file, u"C:\\Spotwright\\Spotwright-spots.csv"};
  SpotLedger ledger{journal, [this] { return clock; }};
  SpotChecks checks{SpottingSettings{}, [this] { return clock; }};
  MemoryOutbox outbox;
  RecordingDxCluster cluster;
  Spotting spotting{
      {form, state, reporter, retrying, hosts, cluster, checks, ledger, outbox.outbox, journal}};
};

}  // namespace spotwright::testing
