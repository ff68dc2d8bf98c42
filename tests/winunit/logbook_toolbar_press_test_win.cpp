// The tool-bar press against a real comctl32 tool bar of this process: the button's
// rectangle is fetched through a scratch block made with the real process-memory calls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "desktop/desktop_win.h"
#include "logbook/toolbar_press.h"
#include "pumping_form_win.h"
#include "recording_window_win.h"

namespace spotwright::wintest {
namespace {

// A class named "TToolBar" is registered on top of the system tool bar, so the code under test
// meets a control that really lays out and presses its buttons. Its window procedure notes the
// clicks in a MessageLog and then passes each message on to the system's procedure. The fixture
// places two such bars around an optional panel, and the tests compare the clicks and the
// resulting command with rectangles asked directly from the bar. The common controls must be
// initialised before the system class can be looked up, which RegisterToolbarClass does ahead of
// any window creation.
constexpr wchar_t kLogProperty[] = L"SpotwrightTestLog";

// A null instance asks for the system's class rather than the one registered here, so calls passed
// on do not come back to RecordingToolbarProc.
WNDPROC SystemToolbarProc() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  GetClassInfoExW(nullptr, TOOLBARCLASSNAMEW, &info);
  return info.lpfnWndProc;
}

// A "TToolBar": the system tool bar under the class name the logbook's own has, recording
// the clicks it is sent.
LRESULT CALLBACK RecordingToolbarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The property is set only after CreateWindowExW returns, so the log is null for the messages
  // sent during creation.
  auto* log = static_cast<MessageLog*>(GetPropW(window, kLogProperty));
  if (log != nullptr && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)) {
    log->received.push_back({window, message, wparam, lparam});
  }
  // This is the last message a window gets, and properties should be removed before the window is
  // gone.
  if (message == WM_NCDESTROY) RemovePropW(window, kLogProperty);
  return CallWindowProcW(SystemToolbarProc(), window, message, wparam, lparam);
}

void RegisterToolbarClass() {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  if (GetClassInfoExW(GetModuleHandleW(nullptr), L"TToolBar", &info)) return;
  // Starting from the system's class data keeps its extra window bytes, which the system procedure
  // relies on; only the fields that make this a class of its own are replaced.
  GetClassInfoExW(nullptr, TOOLBARCLASSNAMEW, &info);
  info.cbSize = sizeof(info);
  info.hInstance = GetModuleHandleW(nullptr);
  info.lpfnWndProc = RecordingToolbarProc;
  info.lpszClassName = L"TToolBar";
  info.style &= ~CS_GLOBALCLASS;
  RegisterClassExW(&info);
}

HWND CreateToolbar(HWND parent, MessageLog* log, UINT first_id, int buttons) {
  RegisterToolbarClass();
  // The bar starts with no size; TB_AUTOSIZE gives it one after the buttons are in.
  HWND bar = CreateWindowExW(0, L"TToolBar", L"", WS_CHILD | WS_VISIBLE | TBSTYLE_LIST, 0, 0, 0, 0,
                             parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetPropW(bar, kLogProperty, log);
  // The tool bar has to know the size of TBBUTTON before any button is added.
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  // The texts are indexed without a check, so a bar can have at most four buttons.
  static const wchar_t* const kTexts[] = {L"New", L"Save", L"Lookup", L"Print"};
  std::vector<TBBUTTON> added;
  for (int i = 0; i < buttons; ++i) {
    TBBUTTON button = {};
    button.iBitmap = I_IMAGENONE;
    // Ids follow positions: a bar starting at 501 gives its third button 503.
    button.idCommand = static_cast<int>(first_id) + i;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    button.iString = reinterpret_cast<INT_PTR>(kTexts[i]);
    added.push_back(button);
  }
  SendMessageW(bar, TB_ADDBUTTONSW, added.size(), reinterpret_cast<LPARAM>(added.data()));
  SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  return bar;
}

std::vector<ReceivedMessage> Clicks(const MessageLog& log, HWND window) {
  std::vector<ReceivedMessage> clicks;
  for (const ReceivedMessage& m : log.To(window)) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) clicks.push_back(m);
  }
  return clicks;
}

class LogbookToolbarPressWin : public ::testing::Test {
 protected:
  // The logbook window: a tool bar before its panel (passed over), the panel, then the main
  // tool bar with `buttons` buttons.
  void OpenLogbook(int buttons, bool with_panel = true) {
    logbook.emplace(CreateRecordingTopLevel(L"TfmEditNewQso", &log));
    // The order of creation is part of the setup, as the tests tell the bar before the panel from
    // the one after it.
    first_bar = CreateToolbar(logbook->get(), &log, 601, 4);
    if (with_panel) panel = CreateRecordingChild(logbook->get(), L"TPanel", L"", &log);
    main_bar = CreateToolbar(logbook->get(), &log, 501, buttons);
    PumpMessages();
  }
  void TearDown() override { PumpMessages(); }

  Win32Desktop desktop;
  ProgramState state;
  MessageLog log;
  std::optional<TestWindow> logbook;  // its tool bars and panel go with it
  // These are plain handles to children of the logbook window, so nothing here destroys them; the
  // panel stays null when it is left out.
  HWND first_bar = nullptr;
  HWND panel = nullptr;
  HWND main_bar = nullptr;
};

TEST_F(LogbookToolbarPressWin, PressesTheThirdButtonOfTheToolBarAfterThePanel) {
  OpenLogbook(4);
  RECT third = {};
  // Button indexes start at zero, so 2 is the third button.
  ASSERT_TRUE(SendMessageW(main_bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)));
  // A button at the left edge could give the same point as the (1, 1) click expected when there
  // are too few buttons.
  ASSERT_GT(third.left, 1) << "the third button must sit right of the first";

  PressLogbookToolbarButton(desktop, state);
  PumpMessages();

  // The click lands one pixel inside the button's top left corner: a left of 60 and a top of 2
  // would give (61, 3).
  const LPARAM point = MAKELPARAM(third.left + 1, third.top + 1);
  EXPECT_EQ(Clicks(log, main_bar),
            (std::vector<ReceivedMessage>{{main_bar, WM_LBUTTONDOWN, MK_LBUTTON, point},
                                          {main_bar, WM_LBUTTONUP, 0, point}}));
  EXPECT_TRUE(Clicks(log, first_bar).empty());
  EXPECT_EQ(state.h1, reinterpret_cast<WindowHandle>(panel));
  // The tool bar took the click as a press of its third button.
  EXPECT_EQ(log.To(logbook->get()),
            (std::vector<ReceivedMessage>{
                {logbook->get(), WM_COMMAND, 503, reinterpret_cast<LPARAM>(main_bar)}}));
}

TEST_F(LogbookToolbarPressWin, WithFewerThanThreeButtonsTheClickGoesToOneOne) {
  // Two buttons have indexes 0 and 1, so index 2 has no rectangle; the expected point is what a
  // rectangle of zeros gives after the one-pixel step.
  OpenLogbook(2);

  PressLogbookToolbarButton(desktop, state);
  PumpMessages();

  const LPARAM point = MAKELPARAM(1, 1);
  EXPECT_EQ(Clicks(log, main_bar),
            (std::vector<ReceivedMessage>{{main_bar, WM_LBUTTONDOWN, MK_LBUTTON, point},
                                          {main_bar, WM_LBUTTONUP, 0, point}}));
}

TEST_F(LogbookToolbarPressWin, WithoutAPanelTheFirstToolBarIsPressed) {
  OpenLogbook(4, false);

  PressLogbookToolbarButton(desktop, state);
  PumpMessages();

  // One press is two messages, button down and button up.
  EXPECT_EQ(Clicks(log, first_bar).size(), 2u);
  EXPECT_TRUE(Clicks(log, main_bar).empty());
  EXPECT_EQ(state.h1, 0u);
}

TEST_F(LogbookToolbarPressWin, TheRectangleComesBackThroughTheProcessMemory) {
  OpenLogbook(4);
  RECT expected = {};
  // The bar belongs to this process, so it can fill a local RECT directly, which gives a reference
  // for the result fetched through the scratch block.
  SendMessageW(main_bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&expected));

  const ToolbarButtonRect rect =
      QueryToolbarButtonRect(desktop, reinterpret_cast<WindowHandle>(main_bar), 1);

  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  EXPECT_EQ(rect.right, expected.right);
  EXPECT_EQ(rect.bottom, expected.bottom);
}

}  // namespace
}  // namespace spotwright::wintest
