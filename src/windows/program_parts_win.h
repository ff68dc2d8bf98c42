// The parts of the program that the main window's handlers call into, made when the window is
// (FormCreate) and owned by it for the whole run: the settings file, the two destinations, the
// journal, the outbox and the outcome ledger, the gates, the spotting over them, what shows and
// follows the outcomes, and the spot history with its windows. Here they are made, started and handed to the close; the
// window only dispatches to them.
#pragma once

#include <windows.h>

#include "app/close_budget.h"
#include "app/close_sequence.h"
#include "core/form.h"
#include "settings/profile_file_win.h"
#include "core/program_state.h"
#include "desktop/desktop.h"
#include "history/spot_history.h"
#include "journal/journal_file_win.h"
#include "journal/spot_journal.h"
#include "settings/form_storage.h"
#include "settings/window_placement_win.h"
#include "spots/dx_summit_client_win.h"
#include "spots/dx_summit_retries.h"
#include "spots/psk_reporter.h"
#include "spots/psk_reporter_library_win.h"
#include "spots/server_hosts.h"
#include "spots/spot_checks.h"
#include "spots/outbox_file_win.h"
#include "spots/spot_ledger.h"
#include "spots/spot_outbox.h"
#include "spots/spotting.h"
#include "windows/dx_cluster_win.h"
#include "windows/form_layout_win.h"
#include "windows/message_boxes_win.h"
#include "windows/own_station_marks_win.h"
#include "windows/spot_outcome_view_win.h"
#include "windows/spot_outcome_watch_win.h"
#include "windows/spot_windows_win.h"
#include "windows/ui_tasks_win.h"

namespace spotwright {

class ProgramParts {
 public:
  ProgramParts(Form& form, ProgramState& state, Desktop& desktop, HINSTANCE instance, HWND window,
               FormLayout& layout, UiTasks& tasks, MessageBoxes& boxes);

  // FormCreate's work: the servers read, the repeat guard taught the journal's last rows, the
  // PSK Reporter library started, what the last run left in the outbox handed over again, the
  // spot history begun.
  void Start(ProgramState& state);
  // The spotting settings dialog saved: the gates, the repeat guard and the journal take the
  // file's values from the next spot on, the DX Summit host and the map page's too. The PSK
  // Reporter collector stays the one the library was started with, until the next start.
  void ApplySpottingSettings();
  // My Call or My Grid changed: marked anew where they are typed.
  void OwnStationChanged();

  // What the close acts on. The settings are saved only when they were put back at start.
  CloseParts ForClose(CloseBudget& budget, Desktop& desktop, ProgramState& state,
                      bool omnirig_ticked, bool settings_restored);

  Form& form;
  ProgramState& state;
  Desktop& desktop;
  FormLayout& layout;
  ProfileFileWin profile;
  WindowPlacementWin placement;
  FormStorage storage;
  ServerHosts hosts;
  PskReporterDll reporter_library;
  PskReporter reporter;
  JournalFileWin journal_file;
  SpotJournal journal;
  OutboxFilesWin outbox_files;
  SpotOutbox outbox;  // Spotwright-outbox.csv, beside the journal
  SpotLedger ledger;
  SpotChecks checks;
  WinDxCluster dx_cluster;  // off until Start finds a node; its verdicts go to the watch
  Spotting spotting;        // the route of every spot, through dx_summit (made below)
  SpotOutcomeView outcome_view;
  OwnStationMarks own_station;
  SpotOutcomeWatch outcome_watch;            // the spotting's listener
  WinHttpDxSummitClient dx_summit_requests;  // delivers to the watch
  OutboxDxSummit dx_summit_handing_over;     // marks each request's entry before it goes
  RetryingDxSummit dx_summit;                // what the spots go through
  SpotHistory history;
  SpotWindows windows;  // last: they act on all the others
  UiTasks& tasks;
};

}  // namespace spotwright
