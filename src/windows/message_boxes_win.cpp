/*
 * Turns errors, warnings and questions into modal boxes through Show, which drops a box it may not
 * show instead of queueing it.
 */
#include "windows/message_boxes_win.h"

#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright {

void MessageBoxes::Error(std::string_view text_utf8) {
  Show(FromUtf8(text_utf8), MB_OK | MB_ICONERROR);
}

void MessageBoxes::Warning(std::u16string_view text, HWND over) {
  Show(text, MB_OK | MB_ICONWARNING, over);
}

bool MessageBoxes::Ask(std::u16string_view text, HWND over) {
  return Show(text, MB_YESNO | MB_ICONQUESTION, over) == IDYES;
}

int MessageBoxes::Show(std::u16string_view text, UINT type, HWND over) {
  // 0 is no button's id, so Ask reads a dropped box as No.
  if (muted_ || open_) return 0;
  open_ = true;
  // MessageBoxW fails on a destroyed owner window, so a stale `over` gives way to owner_, then to
  // none.
  if (over == nullptr || !IsWindow(over)) over = owner_;
  HWND owner = over != nullptr && IsWindow(over) ? over : nullptr;
  const int answer = MessageBoxW(owner, Wide(text).c_str(), L"Spotwright", type);
  open_ = false;
  return answer;
}

}  // namespace spotwright
