// The rig-control switching against real windows and menus of this process, through the
// real Win32 desktop operations.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "desktop/desktop_win.h"
#include "logbook/rig_control.h"
#include "pumping_form_win.h"
#include "recording_window_win.h"

namespace spotwright::wintest {
namespace {

constexpr UINT kStartId = 0x0142;
constexpr UINT kCloseId = 0x0141;
constexpr UINT kSetupId = 0x0106;

// The ids run on from the first: 0x0201 with a count of 7 gives 0x0201 to 0x0207, at positions 0
// to 6 of an empty menu.
void AppendFillers(HMENU menu, UINT first_id, int count) {
  for (int i = 0; i < count; ++i) AppendMenuW(menu, MF_STRING, first_id + i, L"Other");
}

// The logbook's menu bar: "Options" (bar entry 1) holds "Tools" at 0 and "Setup..." at 6;
// "Tools" holds "Rig control" at 7, whose entries 1 and 2 close and start it.
HMENU BuildLogbookMenuBar(bool start_checked, bool close_checked) {
  // The menus are built from the innermost outwards, since a parent entry needs the handle of its
  // submenu. Once attached, a submenu is destroyed together with its parent.
  HMENU rig_control = CreatePopupMenu();
  AppendMenuW(rig_control, MF_STRING, 0x0140, L"Settings");
  AppendMenuW(rig_control, MF_STRING | (close_checked ? MF_CHECKED : 0), kCloseId, L"Close");
  AppendMenuW(rig_control, MF_STRING | (start_checked ? MF_CHECKED : 0), kStartId, L"Start");

  HMENU tools = CreatePopupMenu();
  AppendFillers(tools, 0x0201, 7);
  AppendMenuW(tools, MF_POPUP, reinterpret_cast<UINT_PTR>(rig_control), L"Rig control");

  HMENU options = CreatePopupMenu();
  AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"Tools");
  // With "Tools" at position 0, the five fillers take 1 to 5 and ids 0x0101 to 0x0105, which
  // leaves position 6 and the unused id 0x0106 for "Setup...".
  AppendFillers(options, 0x0101, 5);
  AppendMenuW(options, MF_STRING, kSetupId, L"Setup...");

  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 0x0010, L"File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"Options");
  return bar;
}

// Keeps just the command ids, in order of arrival, so clicks and close messages do not affect the
// comparison.
std::vector<WPARAM> CommandsTo(const MessageLog& log, HWND window) {
  std::vector<WPARAM> commands;
  for (const ReceivedMessage& m : log.To(window)) {
    if (m.message == WM_COMMAND) commands.push_back(m.wparam);
  }
  return commands;
}

class LogbookRigControlWin : public ::testing::Test {
 protected:
  // The logbook window with its menu (which the window owns and destroys).
  void OpenLogbook(bool start_checked, bool close_checked) {
    logbook.emplace(CreateRecordingTopLevel(L"TfmEditNewQso", &log));
    ASSERT_NE(logbook->get(), nullptr);
    SetMenu(logbook->get(), BuildLogbookMenuBar(start_checked, close_checked));
  }
  void OpenRigWindow(bool visible) {
    rig_window.emplace(CreateRecordingTopLevel(L"TfmOmniRig", &log, visible));
    ASSERT_NE(rig_window->get(), nullptr);
  }

  // Runs before the fixture's members are destroyed, so messages still queued reach windows and a
  // log that exist.
  void TearDown() override { PumpMessages(); }

  Win32Desktop desktop;
  PumpingForm form;
  ProgramState state;
  MessageLog log;
  // Destroyed before the log they record into.
  std::optional<TestWindow> logbook;
  std::optional<TestWindow> rig_window;
};

TEST_F(LogbookRigControlWin, EnablePostsTheStartEntryOnlyWhenUnchecked) {
  for (const bool start_checked : {false, true}) {
    // The first pass records a command, which would otherwise count against the second.
    log.received.clear();
    OpenLogbook(start_checked, false);

    EnableLogbookRigControl(desktop, form);
    EXPECT_TRUE(log.received.empty()) << "a post must wait for the message loop";
    PumpMessages();

    EXPECT_EQ(CommandsTo(log, logbook->get()),
              start_checked ? std::vector<WPARAM>{} : std::vector<WPARAM>{kStartId});
    // The next pass needs a menu with another check mark, so it builds a new window; this one goes
    // first so that two logbooks are never open together.
    logbook.reset();
  }
}

TEST_F(LogbookRigControlWin, BoxClickEnablesOnlyWhenTicked) {
  OpenLogbook(false, false);

  // PumpingForm starts with the box ticked, so the unticked case has to be set explicitly.
  form.omnirig_checked = false;
  cbOmnirigClick(desktop, form);
  PumpMessages();
  EXPECT_TRUE(log.received.empty());

  form.omnirig_checked = true;
  cbOmnirigClick(desktop, form);
  PumpMessages();
  EXPECT_EQ(CommandsTo(log, logbook->get()), std::vector<WPARAM>{kStartId});
}

TEST_F(LogbookRigControlWin, DisableThroughTheMenuClosesAHiddenRigWindow) {
  OpenLogbook(true, false);
  OpenRigWindow(false);

  // No pump follows the call, so both messages must have been received by the time it returns.
  DisableLogbookRigControl(desktop, form.AtClose(), state);

  // The close command was dispatched during the wait, before the rig window was closed.
  EXPECT_EQ(log.received, (std::vector<ReceivedMessage>{{logbook->get(), WM_COMMAND, kCloseId, 0},
                                                        {rig_window->get(), WM_CLOSE, 0, 0}}));
}

TEST_F(LogbookRigControlWin, DisableLeavesAVisibleRigWindowAndACheckedCloseEntryAlone) {
  OpenLogbook(true, true);
  OpenRigWindow(true);

  DisableLogbookRigControl(desktop, form.AtClose(), state);
  // Pumping before the check brings out any message that was posted but not yet dispatched.
  PumpMessages();

  EXPECT_TRUE(log.received.empty());
}

TEST_F(LogbookRigControlWin, DisableThroughTheSetupDialogClicksItsPageBoxAndToolBar) {
  // With this flag set the expected command is the setup entry, not the menu's close entry.
  state.ShowOmniRigInLogbook = true;
  OpenLogbook(true, false);
  OpenRigWindow(true);

  // The logbook opens its setup dialog when its setup command arrives.
  std::optional<TestWindow> dialog, page_control, tab_sheet, other_box, omni_rig_box, tool_bar;
  log.on_message = [&](const ReceivedMessage& m) {
    // The message is a reference into the log's vector, which a later recording could reallocate,
    // so it is read only here, before any window is created.
    if (m.window != logbook->get() || m.message != WM_COMMAND || m.wparam != kSetupId) return;
    dialog.emplace(CreateRecordingTopLevel(L"TfmGlobalSetup", &log));
    page_control.emplace(CreateRecordingChild(dialog->get(), L"TRzPageControl", L"", &log));
    tab_sheet.emplace(CreateRecordingChild(page_control->get(), L"TRzTabSheet", L"", &log));
    // A box with another text comes first under the same parent; a click on it would show up in
    // the expected list.
    other_box.emplace(CreateRecordingChild(tab_sheet->get(), L"TCheckBox", L"Use CAT", &log));
    omni_rig_box.emplace(CreateRecordingChild(tab_sheet->get(), L"TCheckBox", L"Omni-Rig", &log));
    tool_bar.emplace(CreateRecordingChild(tab_sheet->get(), L"TsToolBar", L"", &log));
  };

  const DWORD start = GetTickCount();
  DisableLogbookRigControl(desktop, form.AtClose(), state);
  PumpMessages();
  // Unsigned subtraction gives the right duration even if the tick count wraps to zero in between.
  const DWORD took = GetTickCount() - start;

  ASSERT_TRUE(dialog.has_value());
  // The low word is x and the high word y, so this is the point (60, 239), inside the page
  // control's 300 by 260 area.
  const LPARAM tab = MAKELPARAM(60, 239);
  const LPARAM tool_bar_point = MAKELPARAM(1, 3);
  EXPECT_EQ(log.received, (std::vector<ReceivedMessage>{
                              {logbook->get(), WM_COMMAND, kSetupId, 0},
                              {page_control->get(), WM_LBUTTONDOWN, MK_LBUTTON, tab},
                              {page_control->get(), WM_LBUTTONUP, 0, tab},
                              {omni_rig_box->get(), WM_LBUTTONDOWN, MK_LBUTTON, 0},
                              {omni_rig_box->get(), WM_LBUTTONUP, MK_LBUTTON, 0},
                              {tool_bar->get(), WM_LBUTTONDOWN, MK_LBUTTON, tool_bar_point},
                              {tool_bar->get(), WM_LBUTTONUP, 0, tool_bar_point},
                          }));
  // The waits add up to 2000 ms; the bound leaves 100 ms of slack.
  EXPECT_GE(took, 1900u) << "two waits of 500 ms and one of 1000 ms";
  EXPECT_EQ(state.h, dialog->handle());
  EXPECT_EQ(state.h2, tab_sheet->handle());
  EXPECT_EQ(state.h1, tool_bar->handle());
  // The handler captures this test's local windows by reference, while the logbook and log live on
  // into TearDown, which still pumps messages.
  log.on_message = nullptr;
}

TEST_F(LogbookRigControlWin, DisableThroughAMissingSetupDialogStillWaitsAndClosesTheRigWindow) {
  state.ShowOmniRigInLogbook = true;
  OpenLogbook(true, false);
  OpenRigWindow(false);

  // No handler is installed, so the setup command opens nothing. The waits must be spent all the
  // same, with no clicks recorded, and the hidden rig window still has to be closed.
  const DWORD start = GetTickCount();
  DisableLogbookRigControl(desktop, form.AtClose(), state);
  const DWORD took = GetTickCount() - start;

  EXPECT_EQ(log.received, (std::vector<ReceivedMessage>{{logbook->get(), WM_COMMAND, kSetupId, 0},
                                                        {rig_window->get(), WM_CLOSE, 0, 0}}));
  EXPECT_GE(took, 1900u);
  EXPECT_EQ(state.h, 0u);
}

}  // namespace
}  // namespace spotwright::wintest
