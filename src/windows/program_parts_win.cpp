#include "windows/program_parts_win.h"

#include <ctime>

#include "common/executable_path_win.h"
#include "journal/journal_tail.h"
#include "journal/journal_tail_win.h"
#include "core/text.h"
#include "spots/left_over_spots.h"
#include "spots/spot_dispatcher.h"
#include "spots/spotting_settings.h"

namespace spotwright {

namespace {

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

ProgramParts::ProgramParts(Form& form, ProgramState& state, Desktop& desktop, HINSTANCE instance,
                           HWND window, FormLayout& layout, UiTasks& tasks, MessageBoxes& boxes)
    : form(form),
      state(state),
      desktop(desktop),
      layout(layout),
      profile(PathBesideExecutable(u"Spotwright.ini")),
      placement(window),
      storage(profile, form, placement),
      reporter(reporter_library),
      journal_file(PathBesideExecutable(kJournalFileName)),
      journal(&journal_file, journal_file.path()),
      outbox(outbox_files, PathBesideExecutable(kOutboxFileName)),
      ledger(journal, UnixNow,
             [this](Destination destination, std::uint64_t key, const Outcome& outcome) {
               return outbox.OutcomeChanged(destination, key, outcome);
             }),
      checks(ReadSpottingSettings(profile), UnixNow),
      outcome_view(instance, window, layout),
      own_station(layout, outcome_view),
      // The watch keeps a reference to dx_summit, made just after it; it uses it only once
      // answers come.
      outcome_watch(instance, tasks, boxes, ledger, checks, dx_summit, reporter, journal,
                    outcome_view),
      dx_summit_requests(outcome_watch.Delivery()),
      dx_summit_handing_over(dx_summit_requests, outbox),
      dx_summit(dx_summit_handing_over, UnixNow, [this] { return hosts.dx_summit; }),
      windows(instance, window, boxes, *this) {
  journal.SetEnabled(ReadJournalEnabled(profile));
}

void ProgramParts::Start(ProgramState& state) {
  hosts = ReadServerHosts(profile);
  // The repeat guard starts from the journal's last rows; with the journal off or unreadable
  // it starts empty.
  const bool journal_on = ReadJournalEnabled(profile);
  if (journal_on) {
    if (const auto tail = ReadFileTail(journal_file.path(), kJournalTailBytes)) {
      checks.RememberJournal(ParseJournalTail(tail->bytes, tail->from_start));
    }
  }
  UseReportServer(hosts, state);
  reporter.ReporterStart(state.ServerHost, state.ServerPort);
  // With the journal switched off the outbox works all the same.
  HandOverLeftOvers(outbox.Load(), UnixNow(),
                    {outbox, ledger, journal, reporter, dx_summit, hosts, checks});
  outcome_watch.SpotMade();
  windows.Start(journal_on);
}

void ProgramParts::ApplySpottingSettings() {
  checks.SetSettings(ReadSpottingSettings(profile));
  journal.SetEnabled(ReadJournalEnabled(profile));
  const ServerHosts read = ReadServerHosts(profile);
  hosts.web = read.web;
  hosts.dx_summit = read.dx_summit;
}

void ProgramParts::CallsignChanged(std::int64_t now_ms) {
  ArmSpotTimer(form, schedule, now_ms);
  ShowCountdown(now_ms);
}

void ProgramParts::SpotTimerTick(std::int64_t now_ms) {
  try {
    SpotTick(form, schedule, now_ms, [this] {
      return SendSpot(form, state, reporter, dx_summit, hosts, checks, ledger, &outbox);
    });
  } catch (...) {
    ShowCountdown(now_ms);
    outcome_watch.SpotMade();  // the mark tells of the frequency the spot waits for
    throw;
  }
  ShowCountdown(now_ms);
  outcome_watch.SpotMade();
}

void ProgramParts::SpotNow(std::int64_t now_ms) {
  if (!schedule.Waiting()) return;
  schedule.SpotNow(now_ms);
  SpotTimerTick(now_ms);
}

void ProgramParts::DontSpot(std::int64_t now_ms) {
  if (!spotwright::DontSpot(form, schedule, ledger)) return;
  checks.FrequencyRead();  // no spot waits for a frequency any more
  ShowCountdown(now_ms);
  outcome_watch.SpotMade();
}

void ProgramParts::ShowCountdown(std::int64_t now_ms) {
  if (!schedule.Waiting()) {
    outcome_view.ShowCountdown(std::nullopt);
    return;
  }
  std::u16string to;
  const bool psk = form.IsChecked(CheckBox::PskReporter);
  const bool dx = form.IsChecked(CheckBox::DxSummit);
  to = psk && dx ? u"PSK Reporter and DX Summit"
       : psk     ? u"PSK Reporter"
       : dx      ? u"DX Summit"
                 : u"no destination (none is ticked)";
  const std::u16string station = Trim(form.EditText(Edit::Callsign));
  const std::u16string frequency = Trim(form.EditText(Edit::Freq));
  const auto seconds = schedule.SecondsLeft(now_ms);
  std::u16string line;
  if (seconds) {
    line = u"Spot in " + Ascii(std::to_string(*seconds)) + u" s: ";
  } else {
    line = u"A spot waits for a frequency on a band: ";
  }
  line += (station.empty() ? u"(no callsign)" : station) + u" on " +
          (frequency.empty() ? u"(no frequency)" : frequency + u" MHz") + u" to " + to +
          u". Spot now: Ctrl+Enter; Don't spot: Esc (both also in the window menu).";
  outcome_view.ShowCountdown(SpotOutcomeView::Countdown{seconds, line});
}

void ProgramParts::OwnStationChanged() {
  own_station.Check(form.EditText(Edit::MyCall), form.EditText(Edit::MyGrid));
}

CloseParts ProgramParts::ForClose(CloseBudget& budget, Desktop& desktop, ProgramState& state,
                                  bool omnirig_ticked, bool settings_restored) {
  CloseParts parts{budget, desktop, state, reporter, omnirig_ticked};
  if (settings_restored) parts.save_settings = [this] { storage.Save(); };
  parts.await_answers = [this](std::chrono::milliseconds longest) {
    outcome_watch.AwaitAnswers(longest);
  };
  parts.write_outcomes = [this] {
    // None of the requests still waiting to go may leave once its row says it did not; they
    // surely did not arrive, so the outbox keeps them for the next start while still news.
    outcome_watch.RequestsDropped(dx_summit_requests.DropWaiting());
    outcome_watch.Close();
  };
  return parts;
}

}  // namespace spotwright
