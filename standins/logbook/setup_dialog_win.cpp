/*
 * Builds a modeless dialog of nested controls and logs the state of a check box after a click.
 * Open creates the window, attaches recording, adds the children and only then shows it. A click
 * travels as WM_COMMAND from the box through the tab sheet and the page control, which both relay
 * it, to HandleMessage. The window_ handle doubles as the "already open" flag: Open sets it and
 * WM_DESTROY clears it, so a closed dialog can be built again.
 */
#include "logbook/setup_dialog_win.h"

#include "logbook/message_recorder_win.h"
#include "logbook/passive_window_win.h"
#include "shared/ui_font_win.h"
#include "shared/window_classes_win.h"

namespace spotwright::standins {
namespace {

constexpr wchar_t kDialogClass[] = L"TfmGlobalSetup";

HWND Child(const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int width,
           int height, HWND parent) {
  return CreateWindowExW(0, window_class, text, WS_CHILD | WS_CLIPSIBLINGS | style, x, y, width,
                         height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// An auto check box flips its own state before it sends BN_CLICKED, so HandleMessage reads the new
// state. BM_SETCHECK sends no such notification, so the initial state leaves no line in the log.
HWND CheckBox(const wchar_t* text, int y, bool checked, HWND parent) {
  HWND box =
      Child(L"TCheckBox", text, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 12, y, 200, 20, parent);
  SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return box;
}

}  // namespace

bool SetupDialog::RegisterClasses() {
  return RegisterPlainClass(kDialogClass, &OwnedWindowProc<SetupDialog>) &&
         RegisterPlainClass(L"TRzPageControl", &PassiveWindowProc) &&
         RegisterPlainClass(L"TRzTabSheet", &PassiveWindowProc) &&
         RegisterPlainClass(L"TsToolBar", &PassiveWindowProc);
}

void SetupDialog::Open(HWND owner, HFONT font) {
  if (window_ != nullptr) {
    log_.Write(L"TfmGlobalSetup shown again");
    SetForegroundWindow(window_);
    return;
  }
  RECT frame{0, 0, 440, 380};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // Grows the wanted 440 x 380 client area to the outer window size. The left and top edges become
  // negative, hence the differences in the call below.
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kDialogClass, L"Setup", style, 120, 80,
                            frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) {
    log_.Write(L"TfmGlobalSetup failed");
    return;
  }
  RecordMessages(window_, L"TfmGlobalSetup", log_);
  CreateChildren(window_);
  // Has to follow CreateChildren, since only controls that exist by now can be given the font.
  ApplyFontToDescendants(window_, font);
  ShowWindow(window_, SW_SHOW);
  log_.Write(L"TfmGlobalSetup opened");
}

void SetupDialog::CreateChildren(HWND dialog) {
  RecordMessages(Child(L"TButton", L"Help", WS_VISIBLE, 8, 344, 80, 26, dialog), L"TButton(decoy)",
                 log_);

  HWND pages = Child(L"TRzPageControl", L"", WS_VISIBLE | WS_CLIPCHILDREN, 8, 8, 424, 328, dialog);
  RecordMessages(pages, L"TRzPageControl", log_);

  HWND interfaces =
      Child(L"TRzTabSheet", L"Interfaces", WS_VISIBLE | WS_CLIPCHILDREN, 4, 4, 416, 320, pages);
  RecordMessages(interfaces, L"TRzTabSheet", log_);
  RecordMessages(CheckBox(L"Rotator", 28, true, interfaces), L"TCheckBox(decoy)", log_);
  // Starts from the constructor's value each time the dialog is built; clicks do not change that
  // member, so a reopened dialog shows the initial state again.
  RecordMessages(CheckBox(L"Omni-Rig", 56, omnirig_box_checked_, interfaces), L"TCheckBox", log_);
  RecordMessages(Child(L"TsToolBar", L"Save    Cancel", WS_VISIBLE, 8, 276, 400, 36, interfaces),
                 L"TsToolBar", log_);

  // Lacks WS_VISIBLE, so its box below is not visible on screen although the box carries that
  // style itself. The sheet covers the same rectangle as "Interfaces".
  HWND general = Child(L"TRzTabSheet", L"General", WS_CLIPCHILDREN, 4, 4, 416, 320, pages);
  RecordMessages(general, L"TRzTabSheet(hidden)", log_);
  RecordMessages(CheckBox(L"Omni-Rig", 28, true, general), L"TCheckBox(hidden-sheet)", log_);
}

LRESULT SetupDialog::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, the same high word a menu command has; the control handle in lParam tells
      // the two apart.
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
        HWND box = reinterpret_cast<HWND>(lparam);
        wchar_t text[128] = {};
        GetWindowTextW(box, text, 128);
        const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        log_.Write(LabelOf(box) + L" BN_CLICKED text=" + Quoted(text) + L" checked=" +
                   (checked ? L"1" : L"0"));
      }
      return 0;
    // Lets the next Open build a new dialog instead of trying to bring a destroyed window to the
    // front.
    case WM_DESTROY: window_ = nullptr; return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace spotwright::standins
