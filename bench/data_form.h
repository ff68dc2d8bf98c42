// A main window made of plain data, for measuring handlers without a window: edits, check
// boxes and timers are fields; waits return at once. Station edits hold capitals as the real
// window's do, so the handlers' "write only when changed" logic behaves as it does there.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/form.h"

namespace spotwright::bench {

class DataForm : public Form {
 public:
  std::u16string EditText(Edit edit) const override {
    const auto it = edits_.find(edit);
    return it == edits_.end() ? std::u16string() : it->second;
  }
  void SetEditText(Edit edit, std::u16string_view text) override {
    edits_[edit] = AsHeld(edit, text);
    ++edit_writes_;
  }
  std::u16string AsHeld(Edit edit, std::u16string_view text) const override {
    std::u16string held(text);
    if (edit == Edit::MmsstvPath) return held;
    for (char16_t& c : held) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return held;
  }

  bool IsChecked(CheckBox box) const override { return checks_.count(box) && checks_.at(box); }
  void SetChecked(CheckBox box, bool checked) override { checks_[box] = checked; }
  void SetSpotCountText(std::u16string_view) override {}
  bool IsTimerEnabled(Timer timer) const override {
    return timers_.count(timer) && timers_.at(timer);
  }
  void EnableTimer(Timer timer, bool enabled) override { timers_[timer] = enabled; }
  void RequestClose() override { ++close_requests_; }
  void WaitWithMessages(std::uint32_t) override {}
  void ShowWarning(std::u16string_view) override {}
  std::optional<std::u16string> RunOpenDialog() override { return std::nullopt; }

  int close_requests() const { return close_requests_; }
  int edit_writes() const { return edit_writes_; }

 private:
  std::map<Edit, std::u16string> edits_;
  std::map<CheckBox, bool> checks_;
  std::map<Timer, bool> timers_;
  int close_requests_ = 0;
  int edit_writes_ = 0;
};

}  // namespace spotwright::bench
