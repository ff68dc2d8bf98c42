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
  if (muted_) return 0;
  if (open_) {
    // A question needs its answer now: it is No. Anything else waits for the box up.
    if ((type & MB_TYPEMASK) == MB_OK) Wait(text, type, over);
    return 0;
  }
  open_ = true;
  const int answer = ShowNow({std::u16string(text), type, over});
  // What was asked for while it was up, in order; those may ask for more meanwhile.
  while (!waiting_.empty() && !muted_) {
    const Box next = std::move(waiting_.front());
    waiting_.pop_front();
    ShowNow(next);
  }
  waiting_.clear();
  open_ = false;
  open_text_.clear();
  return answer;
}

int MessageBoxes::ShowNow(const Box& box) {
  open_text_ = box.text;
  HWND over = box.over;
  if (over == nullptr || !IsWindow(over)) over = owner_;
  HWND owner = over != nullptr && IsWindow(over) ? over : nullptr;
  return MessageBoxW(owner, Wide(box.text).c_str(), L"Spotwright", box.type);
}

void MessageBoxes::Wait(std::u16string_view text, UINT type, HWND over) {
  if (text == open_text_ || waiting_.size() >= kMostWaiting) return;
  for (const Box& box : waiting_) {
    if (box.text == text) return;
  }
  waiting_.push_back({std::u16string(text), type, over});
}

}  // namespace spotwright
