/*
 * Creates the logbook's main window with its menu, panel and tool bars, and records what reaches
 * them. Create builds everything in a fixed order, attaching the recorders to the main window and
 * tool bars only after its own setup messages are done. Afterwards HandleMessage passes commands
 * to OnCommand, which logs each one and acts on the menu commands it knows. The menu's check marks
 * and item texts live in `menu_`, which both sides use.
 */
#include "logbook/main_window_win.h"

#include <commctrl.h>

#include <string>

#include "logbook/message_recorder_win.h"
#include "logbook/passive_window_win.h"
#include "logbook/tool_bar_win.h"
#include "shared/test_messages_win.h"
#include "shared/ui_font_win.h"
#include "shared/window_classes_win.h"

namespace spotwright::standins {
namespace {

constexpr wchar_t kMainClass[] = L"TfmEditNewQso";
constexpr wchar_t kLabel[] = L"TfmEditNewQso";

constexpr const wchar_t* kDecoyButtonLabels[] = {L"New", L"Open", L"Save", L"Find", L"Help"};
// A range apart from the other bar's ids, so a recorded id tells which bar was pressed.
constexpr UINT kDecoyFirstCommand = 2101;
constexpr const wchar_t* kButtonLabels[] = {L"Log it", L"Clear", L"Lookup", L"Spot",
                                            L"QSL",    L"Print", L"Map",    L"Sked"};
constexpr UINT kFirstCommand = 2001;

std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

}  // namespace

// The common controls are initialized first because the tool bar class must exist before it can be
// superclassed. The chain stops at the first class that fails.
bool MainWindow::RegisterClasses() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  return RegisterPlainClass(kMainClass, &OwnedWindowProc<MainWindow>) &&
         RegisterPlainClass(L"TPanel", &PassiveWindowProc) &&
         RegisterSuperclass(TOOLBARCLASSNAMEW, L"TToolBar") &&
         RegisterSuperclass(L"BUTTON", L"TButton") && RegisterSuperclass(L"BUTTON", L"TCheckBox") &&
         SetupDialog::RegisterClasses();
}

HWND MainWindow::Create() {
  menu_ = BuildLogbookMenu(options_.start_entry_checked, options_.close_entry_checked);
  RECT frame{0, 0, 540, 240};
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Grows the 540 by 240 client area by the borders, the caption and, through TRUE, a menu row;
  // left and top turn negative, so the size is taken as a difference.
  AdjustWindowRectEx(&frame, style, TRUE, 0);
  window_ = CreateWindowExW(0, kMainClass, L"Logbook (stand-in)", style, 600, 40,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr,
                            menu_.bar.get(), GetModuleHandleW(nullptr), this);
  // On failure `menu_` still owns the bar and will destroy it.
  if (window_ == nullptr) return nullptr;
  menu_.bar.release();  // the window owns its menu now

  CreateChildren(window_);
  // Kept in a member because the controls only borrow the font. It is applied after the children
  // exist, and the tool bars are then resized to suit it.
  font_ = CreateMessageFont();
  ApplyFontToDescendants(window_, font_.get());
  for (HWND bar : {decoy_tool_bar_, tool_bar_}) SendMessageW(bar, TB_AUTOSIZE, 0, 0);

  // Asked before the recorders are attached, so these answers are not mistaken for requests
  // from outside.
  log_.Write(L"start TToolBar(before-panel) TB_GETITEMRECT index=2 " +
             DescribeButtonRect(decoy_tool_bar_, 2));
  log_.Write(L"start TToolBar TB_GETITEMRECT index=2 " + DescribeButtonRect(tool_bar_, 2));
  log_.Write(std::wstring(kLabel) + L" rig-control start=" + Flag(options_.start_entry_checked) +
             L" close=" + Flag(options_.close_entry_checked));

  RecordMessages(window_, kLabel, log_);
  RecordMessages(decoy_tool_bar_, L"TToolBar(before-panel)", log_, true);
  RecordMessages(tool_bar_, L"TToolBar", log_, true);

  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  // The setup command cannot reach the logbook through its menu under Wine, so tests that
  // watch the setup dialog being driven ask for it to be open from the start.
  if (options_.setup_open) setup_.Open(window_, font_.get());
  return window_;
}

void MainWindow::CreateChildren(HWND main) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Placed below both tool bars, at 200 to 228 of the 240 pixel client height.
  HWND decoy_button = CreateWindowExW(0, L"TButton", L"Save QSO", WS_CHILD | WS_VISIBLE, 440, 200,
                                      90, 28, main, nullptr, instance, nullptr);
  RecordMessages(decoy_button, L"TButton(decoy)", log_);

  // The creation order is this bar, the panel, then the bar that `tool_bar_` refers to. The
  // numbered labels and commands keep the two bars distinguishable.
  decoy_tool_bar_ =
      CreateTextToolBar(main, RECT{0, 0, 540, 28}, 5, kDecoyButtonLabels, kDecoyFirstCommand);
  // Without the panel, the second tool bar keeps its place at 156 and the gap stays empty.
  if (options_.with_panel) {
    HWND panel = CreateWindowExW(0, L"TPanel", L"QSO entry", WS_CHILD | WS_VISIBLE, 0, 32, 540, 116,
                                 main, nullptr, instance, nullptr);
    RecordMessages(panel, L"TPanel", log_);
  }
  tool_bar_ = CreateTextToolBar(main, RECT{0, 156, 540, 184}, options_.tool_bar_buttons,
                                kButtonLabels, kFirstCommand);
}

void MainWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  const UINT id = LOWORD(wparam);
  std::wstring line = std::wstring(kLabel) + L" WM_COMMAND id=" + std::to_wstring(id);
  // A menu command has no source window, so lparam is 0 and the text comes from the id; a control
  // passes its own handle, and its button text is looked up there.
  if (lparam == 0) {
    const auto item = menu_.item_texts.find(id);
    line += item == menu_.item_texts.end() ? L" item=?" : L" item=" + Quoted(item->second);
  } else {
    HWND source = reinterpret_cast<HWND>(lparam);
    line += L" item=" + Quoted(ButtonText(source, id)) + L" from=" + LabelOf(source);
  }
  log_.Write(line);

  // Tool bar buttons are only recorded; the busy time and the actions below are for menu commands.
  if (lparam != 0) return;
  if (const int ms = options_.busy_on_command_ms; ms > 0) {
    // Whole seconds are logged as such: 2000 gives "2 s", while 1500 gives "1500 ms".
    log_.Write(
        std::wstring(kLabel) + L" busy " +
        (ms % 1000 == 0 ? std::to_wstring(ms / 1000) + L" s" : std::to_wstring(ms) + L" ms"));
    // Sleeping on the window's own thread is what makes it unresponsive: a message sent from
    // another thread waits until this returns or the sender's timeout passes.
    Sleep(static_cast<DWORD>(ms));
    log_.Write(std::wstring(kLabel) + L" answering again");
  }
  // An id without a case has already been logged with its item text and has no further effect.
  switch (id) {
    case menu_id::kStartOmniRig: MarkRigControl(true); break;
    case menu_id::kCloseOmniRig: MarkRigControl(false); break;
    case menu_id::kSetup: setup_.Open(window_, font_.get()); break;
    case menu_id::kShowRigWindow:
      // The rig window may not exist, in which case the command does nothing more.
      if (HWND rig = FindWindowW(L"TfmOmniRig", nullptr)) ShowWindow(rig, SW_SHOW);
      break;
    // Posted rather than sent, so this command finishes before the window starts to close.
    case menu_id::kExit: PostMessageW(window_, WM_CLOSE, 0, 0); break;
  }
}

// Sets the two marks as opposites, so a start state with both or neither ends with the first Start
// or Close command. The entries are found by id here, so their positions do not matter.
void MainWindow::MarkRigControl(bool started) {
  CheckMenuItem(menu_.rig_control, menu_id::kStartOmniRig,
                MF_BYCOMMAND | (started ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu_.rig_control, menu_id::kCloseOmniRig,
                MF_BYCOMMAND | (started ? MF_UNCHECKED : MF_CHECKED));
  log_.Write(std::wstring(kLabel) + L" rig-control start=" + Flag(started) + L" close=" +
             Flag(!started));
}

LRESULT MainWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Hang requests come first and go no further when handled.
  if (HandleHangRequest(message, wparam)) return 0;
  switch (message) {
    case WM_COMMAND: OnCommand(wparam, lparam); return 0;
    // Ends the message loop once the window is destroyed; closing it reaches this through
    // DefWindowProcW, which destroys the window on WM_CLOSE.
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace spotwright::standins
