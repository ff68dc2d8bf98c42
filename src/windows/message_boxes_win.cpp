#include "windows/message_boxes_win.h"

#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright {

void MessageBoxes::Error(std::string_view text_utf8) { Show(FromUtf8(text_utf8), MB_ICONERROR); }

void MessageBoxes::Warning(std::u16string_view text) { Show(text, MB_ICONWARNING); }

void MessageBoxes::Show(std::u16string_view text, UINT icon) {
  if (muted_ || open_) return;
  open_ = true;
  HWND owner = owner_ != nullptr && IsWindow(owner_) ? owner_ : nullptr;
  MessageBoxW(owner, Wide(text).c_str(), L"Spotwright", MB_OK | icon);
  open_ = false;
}

}  // namespace spotwright
