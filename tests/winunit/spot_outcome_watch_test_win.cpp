// The outcome watch's window procedure with the real window, view and message loop: what its
// handling throws ends in an error box with the error's text, and the program goes on.
#include "windows/spot_outcome_watch_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "box_reader_win.h"
#include "pumping_form_win.h"
#include "recording_window_win.h"
#include "windows/dx_cluster_win.h"
#include "windows/form_layout_win.h"

namespace spotwright::wintest {
namespace {

// No DX Summit client: nothing is sent in this test.
class NoClient : public DxSummitClient {
 public:
  bool SendSpot(const HttpAddress&, std::uint64_t) override { return true; }
};

// No outbox file: nothing is written ahead in this test.
class NoOutboxFiles : public OutboxFiles {
 public:
  OutboxOpening Hold(std::u16string_view) override { return {OutboxHold::Absent, {}}; }
  std::optional<std::string> Read(std::u16string_view) override { return std::nullopt; }
  bool WriteThrough(std::u16string_view, std::string_view) override { return true; }
  bool Replace(std::u16string_view, std::u16string_view) override { return true; }
  bool Rewrite(std::u16string_view, std::string_view) override { return true; }
  void Remove(std::u16string_view) override {}
};

// A library that owes an outcome and fails when asked for it.
class FailingOutcomeLibrary : public PskReporterLibrary {
 public:
  std::uint32_t Initialize(std::u16string_view, std::u16string_view) override { return 0; }
  std::uint32_t SeenCallsign(std::u16string_view, std::u16string_view, std::uint32_t) override {
    return 0;
  }
  void Tickle() override {}
  void Uninitialize() override {}
  bool CanReadOutcomes() const override { return true; }
  std::optional<ReportOutcome> ReadOutcome() override {
    ++reads;
    throw std::runtime_error("The library's outcome could not be read.");
  }
  int reads = 0;
};

TEST(SpotOutcomeWatchWindow, WhatItsHandlingThrowsEndsInTheErrorBoxAndTheProgramGoesOn) {
  RegisterRecordingClass(L"WatchTestWindow");
  HWND window = CreateWindowExW(0, L"WatchTestWindow", L"Spotwright test", WS_OVERLAPPED, 0, 0, 300,
                                250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  MessageBoxes boxes;
  boxes.SetOwner(window);
  UiTasks tasks(GetModuleHandleW(nullptr), boxes);
  FormLayout layout;
  layout.CreateControls(window, GetModuleHandleW(nullptr), boxes);

  FailingOutcomeLibrary library;
  PskReporter reporter(library);
  SpotJournal journal(nullptr, u"Spotwright-spots.csv");
  SpotLedger ledger(journal, [] { return std::int64_t{1798386372}; });
  SpotOutcomeView view(GetModuleHandleW(nullptr), window, layout);
  SpotChecks checks(SpottingSettings{}, [] { return std::int64_t{1798386372}; });
  NoClient no_client;
  RetryingDxSummit retrying(no_client, [] { return std::int64_t{1798386372}; });
  PumpingForm form;
  ProgramState state;
  const ServerHosts hosts;
  NoOutboxFiles no_files;
  SpotOutbox outbox(no_files, u"Spotwright-outbox.csv");
  WinDxCluster no_node;  // never started: off
  Spotting spotting(
      {form, state, reporter, retrying, hosts, no_node, checks, ledger, outbox, journal});
  SpotOutcomeWatch watch(tasks, boxes, spotting, view);

  // A report the library owes an outcome for: the watch asks for it once a second.
  Spot spot;
  spot.callsign = u"F4XYZ";
  spot.frequency_kilohertz = u"14230.5";
  ledger.PskReportMade(ledger.BeginSpot(spot), {1, 0}, true);
  BoxReader dismisser;
  watch.SpotMade();

  const DWORD start = GetTickCount();
  while (dismisser.texts().empty() && GetTickCount() - start < 5000) {
    PumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }

  EXPECT_GE(library.reads, 1);
  ASSERT_GE(dismisser.texts().size(), 1u);
  EXPECT_EQ(dismisser.texts().back(), L"The library's outcome could not be read.");
  // Still answering after the box.
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendMessageW(window, WM_NULL, 0, 0), 0);
  DestroyWindow(window);
}

}  // namespace
}  // namespace spotwright::wintest
