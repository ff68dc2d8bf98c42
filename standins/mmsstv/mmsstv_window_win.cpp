/*
 * Builds a main window whose group boxes hold combo boxes, edits and labels described by Field
 * tables. Create makes the frame, has CreateChildren fill it through CreateGroup and CreateFields,
 * applies the font and shows the window last. Table order becomes the order of the controls within
 * their group, so moving a row changes which combo box or edit is the first, second and so on of
 * its class. Destroying the window posts the quit message for the thread's message loop.
 */
#include "mmsstv/mmsstv_window_win.h"

#include <iterator>
#include <string>
#include <vector>

#include "shared/test_messages_win.h"
#include "shared/ui_font_win.h"
#include "shared/window_classes_win.h"

namespace spotwright::standins {
namespace {

constexpr wchar_t kMainClass[] = L"TMmsstv";
constexpr wchar_t kGroupClass[] = L"TGroupBox";
constexpr wchar_t kComboClass[] = L"TComboBox";
constexpr wchar_t kEditClass[] = L"TEdit";
constexpr wchar_t kLabelClass[] = L"TStaticText";

constexpr int kFieldHeight = 22;
// A drop-down combo box takes its creation height to include the opened list, so it needs far more
// than the height of its visible field.
constexpr int kComboListHeight = 160;

}  // namespace

bool MmsstvWindow::RegisterClasses() {
  // The chain stops at the first class that fails to register, so a false result can leave earlier
  // classes registered.
  return RegisterPlainClass(kMainClass, &OwnedWindowProc<MmsstvWindow>) &&
         RegisterSuperclass(L"BUTTON", kGroupClass) &&
         RegisterSuperclass(L"COMBOBOX", kComboClass) && RegisterSuperclass(L"EDIT", kEditClass) &&
         RegisterSuperclass(L"STATIC", kLabelClass);
}

HWND MmsstvWindow::Create() {
  // The client size leaves an 8-pixel margin: the "Log" group ends at 528 and 322, against 536 and
  // 330 here.
  RECT frame{0, 0, 536, 330};
  // No WS_CLIPCHILDREN: group boxes do not paint their inside, the main window does.
  const DWORD style = WS_OVERLAPPEDWINDOW;
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND main =
      CreateWindowExW(0, kMainClass, L"MMSSTV (stand-in)", style, 40, 40, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (main == nullptr) return nullptr;
  CreateChildren(main);
  // The controls do not own the font they are given, so it is kept in a member and this object
  // must outlive the use of the window.
  font_ = CreateMessageFont();
  ApplyFontToDescendants(main, font_.get());
  ShowWindow(main, SW_SHOWNORMAL);
  UpdateWindow(main);
  return main;
}

void MmsstvWindow::CreateChildren(HWND main) {
  // Decoy groups first, so a search that ignores the title or compares only its start
  // lands on the wrong fields.
  static constexpr Field kHistoryFields[] = {
      {kComboClass, L"7.171", 10, 22, 110},    {kEditClass, L"H-DECOY1", 130, 22, 110},
      {kComboClass, L"57", 10, 50, 110},       {kEditClass, L"H-DECOY2", 130, 50, 110},
      {kComboClass, L"599", 10, 78, 110},      {kEditClass, L"H-DECOY3", 130, 78, 110},
      {kEditClass, L"H-DECOY4", 10, 106, 110}, {kEditClass, L"W1HIST", 130, 106, 110},
  };
  // Group bounds are relative to the main window, field positions to their group: a field at x=130
  // in this group, which starts at 8, sits at 138 in the main window.
  CreateFields(CreateGroup(main, L"History", RECT{8, 8, 262, 146}), kHistoryFields,
               std::size(kHistoryFields));

  static constexpr Field kLoggingFields[] = {
      {kComboClass, L"3.845", 10, 22, 110},    {kEditClass, L"G-DECOY1", 130, 22, 110},
      {kComboClass, L"44", 10, 50, 110},       {kEditClass, L"G-DECOY2", 130, 50, 110},
      {kComboClass, L"577", 10, 78, 110},      {kEditClass, L"G-DECOY3", 130, 78, 110},
      {kEditClass, L"G-DECOY4", 10, 106, 110}, {kEditClass, L"K2LOGG", 130, 106, 110},
  };
  CreateFields(CreateGroup(main, L"Logging", RECT{274, 8, 528, 146}), kLoggingFields,
               std::size(kLoggingFields));

  if (!options_.with_log_group) return;
  HWND log = CreateGroup(main, L"Log", RECT{8, 154, 528, 322});
  // Not a static table like the two above, because some texts come from options_. The rows only
  // borrow those string pointers, so options_ must stay unchanged until CreateFields has run.
  std::vector<Field> fields = {
      {kLabelClass, L"Freq", 10, 26, 40},
      {kComboClass, options_.frequency.c_str(), 54, 22, 96},
      {kEditClass, L"DECOY1", 160, 22, 100},
      {kComboClass, L"DECOY-CB2", 270, 22, 110},
      {kEditClass, L"DECOY2", 390, 22, 100},
      {kLabelClass, L"RST", 10, 62, 40},
      {kComboClass, options_.report.c_str(), 54, 58, 96},
      {kEditClass, L"DECOY3", 160, 58, 100},
      {kComboClass, L"DECOY-CB4", 270, 58, 110},
      {kEditClass, L"DECOY4", 390, 58, 100},
  };
  // Label, callsign and last decoy are left out together. Dropping the callsign alone would move
  // DECOY6 up to become the fifth edit, where a search by position would take it for the callsign.
  if (options_.with_callsign_box) {
    fields.push_back({kLabelClass, L"Call", 10, 98, 40});
    fields.push_back({kEditClass, options_.callsign.c_str(), 54, 94, 96});
    fields.push_back({kEditClass, L"DECOY6", 160, 94, 100});
  }
  CreateFields(log, fields.data(), fields.size());

  // Finds the first combo box in the group, which is the frequency field; the label before it is
  // of another class. CB_ADDSTRING fills only the list, so the text set earlier stays in the edit
  // part.
  HWND frequency_box = FindWindowExW(log, nullptr, kComboClass, nullptr);
  for (const wchar_t* band : {L"3.845", L"7.171", L"14.230", L"21.340", L"28.680"}) {
    SendMessageW(frequency_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(band));
  }
}

HWND MmsstvWindow::CreateGroup(HWND main, const wchar_t* title, const RECT& bounds) {
  return CreateWindowExW(0, kGroupClass, title,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, bounds.left,
                         bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, main,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

void MmsstvWindow::CreateFields(HWND group, const Field* fields, std::size_t count) {
  // Ids start again at 100 in each group, so they are unique only among siblings. Labels use them
  // up too: in "Log", "Freq" gets 100 and the frequency box 101.
  int control_id = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const Field& field = fields[i];
    // A view makes the comparisons below compare characters, not pointer values.
    const std::wstring_view window_class = field.window_class;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    DWORD ex_style = 0;
    int height = kFieldHeight;
    if (window_class == kComboClass) {
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      height = kComboListHeight;
    } else if (window_class == kEditClass) {
      style |= ES_AUTOHSCROLL;
      ex_style = WS_EX_CLIENTEDGE;
    } else {
      // Labels take no input, so Tab skips them.
      style &= ~WS_TABSTOP;
      height = 16;
    }
    // For a child window the menu argument carries the control id.
    HWND control = CreateWindowExW(ex_style, field.window_class, field.text, style, field.x,
                                   field.y, field.width, height, group,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id++)),
                                   GetModuleHandleW(nullptr), nullptr);
    // A drop-down combo box ignores the creation text; its edit part gets it this way.
    if (window_class == kComboClass) SetWindowTextW(control, field.text);
  }
}

LRESULT MmsstvWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (HandleHangRequest(message, wparam)) return 0;
  if (message == kShowMessageBoxMessage) {
    // MessageBoxW runs its own message loop, so this call returns only once the box is closed,
    // while the main window goes on receiving messages.
    MessageBoxW(hwnd, L"The stand-in was asked to show this box.", L"MMSSTV notice",
                MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace spotwright::standins
