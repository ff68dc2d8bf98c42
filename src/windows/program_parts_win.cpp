#include "windows/program_parts_win.h"

#include <ctime>

#include "common/executable_path_win.h"
#include "journal/journal_tail.h"
#include "cluster/cluster_settings.h"
#include "journal/journal_tail_win.h"
#include "spots/spotting_settings.h"

namespace spotwright {

namespace {

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// What the close gives the node's session for its "bye".
constexpr std::uint32_t kClusterCloseMs = 1500;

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
      // The spotting and the watch keep a reference to dx_summit, made just after them; the
      // first spot goes, and the first answer comes, only once the window has been made.
      spotting(
          {form, state, reporter, dx_summit, hosts, dx_cluster, checks, ledger, outbox, journal}),
      outcome_view(instance, window, layout),
      own_station(layout, outcome_view),
      outcome_watch(tasks, boxes, spotting, outcome_view),
      dx_summit_requests(outcome_watch.Delivery()),
      dx_summit_handing_over(dx_summit_requests, outbox),
      dx_summit(dx_summit_handing_over, UnixNow, [this] { return hosts.dx_summit; }),
      windows(instance, window, boxes,
              {spotting, history, profile, desktop, layout, outcome_view, journal_file.path(),
               [this] { ApplySpottingSettings(); }}),
      tasks(tasks) {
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
  // The node's session, for the whole run, before the spots the last run left go to it, logged
  // in with the My Call this run starts with.
  dx_cluster.Start(ReadClusterSettings(profile), storage.StoredMyCall(),
                   outcome_watch.DxClusterDelivery());
  // With the journal switched off the outbox works all the same. What is left over goes only
  // under the My Call this run starts with (the one put in its field at the show).
  spotting.HandOverLeftOvers(UnixNow(), storage.StoredMyCall());
  windows.Start(journal_on);
}

void ProgramParts::ApplySpottingSettings() {
  checks.SetSettings(ReadSpottingSettings(profile));
  journal.SetEnabled(ReadJournalEnabled(profile));
  const ServerHosts read = ReadServerHosts(profile);
  hosts.web = read.web;
  hosts.dx_summit = read.dx_summit;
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
    // "bye" to the node; what its session still tells comes back before the last rows.
    dx_cluster.Close(kClusterCloseMs);
    tasks.RunPending();
    // None of the requests still waiting to go may leave once its row says it did not; they
    // surely did not arrive, so the outbox keeps them for the next start while still news.
    outcome_watch.RequestsDropped(dx_summit_requests.DropWaiting());
    outcome_watch.Close();
  };
  return parts;
}

}  // namespace spotwright
