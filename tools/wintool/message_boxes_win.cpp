/*
 * Finds a dialog by its title, describes its texts and buttons as JSON, and presses one of those
 * buttons. All of it works from outside through window handles, walking the full tree of child
 * windows. A handle from FindDialog is what the other two functions expect.
 */
#include "wintool/message_boxes_win.h"

#include <vector>

#include "wintool/json_text.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {
namespace {

bool IsButton(HWND window) { return SameClassName(ClassNameOf(window), L"Button"); }

// The type bits of the style tell static controls apart; icons, bitmaps and metafiles have no text
// worth reporting.
bool IsTextStatic(HWND window) {
  if (!SameClassName(ClassNameOf(window), L"Static")) return false;
  const auto kind = GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK;
  return kind != SS_ICON && kind != SS_BITMAP && kind != SS_ENHMETAFILE;
}

// Drops each '&', so "&Yes" becomes "Yes". Both sides of a comparison go through this, so a caller
// may give the text with or without it.
std::wstring WithoutAccelerator(std::wstring text) {
  std::wstring plain;
  for (const wchar_t c : text) {
    if (c != L'&') plain += c;
  }
  return plain;
}

// All descendants: some dialogs keep their controls inside inner windows.
std::vector<HWND> DescendantsOf(HWND parent) {
  // Depth first, each control ahead of its own children, which also sets the order of the joined
  // texts.
  std::vector<HWND> all;
  for (HWND child : ChildrenOf(parent)) {
    all.push_back(child);
    for (HWND inner : DescendantsOf(child)) all.push_back(inner);
  }
  return all;
}

}  // namespace

HWND FindDialog(std::wstring_view title_part) {
  for (HWND window : TopLevelWindows()) {
    if (!IsWindowVisible(window) || !SameClassName(ClassNameOf(window), L"#32770")) continue;
    const auto title = TextOf(window);
    if (title && title->find(title_part) != std::wstring::npos) return window;
  }
  return nullptr;
}

std::string DescribeDialog(HWND dialog) {
  std::wstring text;
  JsonArray buttons;
  for (HWND control : DescendantsOf(dialog)) {
    if (IsTextStatic(control)) {
      const auto part = TextOf(control).value_or(L"");
      if (part.empty()) continue;
      if (!text.empty()) text += L'\n';
      text += part;
    } else if (IsButton(control) && IsWindowVisible(control)) {
      buttons.Add(JsonObject()
                      .Add("hwnd", static_cast<std::int64_t>(reinterpret_cast<UINT_PTR>(control)))
                      .Add("id", static_cast<std::int64_t>(GetDlgCtrlID(control)))
                      .AddText("text", TextOf(control).value_or(L""))
                      .Text());
    }
  }
  return JsonObject()
      .Add("hwnd", static_cast<std::int64_t>(reinterpret_cast<UINT_PTR>(dialog)))
      .AddText("title", TextOf(dialog).value_or(L""))
      .AddText("text", text)
      .Add("buttons", buttons.Text())
      .Text();
}

int PressDialogButton(HWND dialog, std::wstring_view button_text) {
  int id = 0;
  if (button_text.empty()) {
    const auto default_id = SendTimed(dialog, DM_GETDEFID, 0, 0);
    // The high word says whether the low word holds a default id. No answer in time counts the
    // same as no default.
    id = default_id && HIWORD(*default_id) == DC_HASDEFID ? LOWORD(*default_id) : IDOK;
  } else {
    for (HWND control : DescendantsOf(dialog)) {
      if (IsButton(control) && WithoutAccelerator(TextOf(control).value_or(L"")) ==
                                   WithoutAccelerator(std::wstring(button_text))) {
        id = GetDlgCtrlID(control);
        break;
      }
    }
    // Zero stands for "not found", so a matching button whose own id is 0 cannot be pressed
    // either.
    if (id == 0) return 0;
  }
  HWND button = GetDlgItem(dialog, id);
  // Posted, not sent, so this returns without waiting for the dialog to act; the returned id does
  // not show that it has closed.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return id;
}

}  // namespace spotwright::wintool
