// A main window made of plain data. Station edits take capitals (ASCII, as the tests use);
// a change of edCallsign counts a change event and arms the send timer, as the window does.
// The timers follow the window's own rule (FormTimers): each start of a system timer is
// counted, so a test can see a running timer being restarted.
#pragma once

#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/form.h"
#include "app/form_timers.h"
#include "fake_desktop.h"

namespace spotwright::testing {

class FakeForm : public Form {
 public:
  explicit FakeForm(FakeDesktop* desktop = nullptr) : desktop_(desktop) {}

  std::u16string EditText(Edit edit) const override {
    const auto it = edits.find(edit);
    return it == edits.end() ? std::u16string() : it->second;
  }
  void SetEditText(Edit edit, std::u16string_view text) override {
    ++writes[edit];
    const std::u16string held = AsHeld(edit, text);
    if (held == EditText(edit)) return;  // an edit raises no change event for the same text
    edits[edit] = held;
    if (edit == Edit::Callsign) {
      ++callsign_changes;
      EnableTimer(Timer::SendSpot, true);
    }
  }
  std::u16string AsHeld(Edit edit, std::u16string_view text) const override {
    std::u16string held(text);
    if (edit != Edit::MmsstvPath) {
      for (auto& c : held) {
        if (c < 128) c = static_cast<char16_t>(std::toupper(static_cast<int>(c)));
      }
    }
    return held;
  }

  bool IsChecked(CheckBox box) const override {
    const auto it = checks.find(box);
    return it != checks.end() && it->second;
  }
  void SetChecked(CheckBox box, bool checked) override { checks[box] = checked; }

  void SetSpotCountText(std::u16string_view text) override { spot_count_text = text; }

  bool IsTimerEnabled(Timer timer) const override { return timers_.IsEnabled(timer); }
  void EnableTimer(Timer timer, bool enabled) override {
    if (timers_.Enable(timer, enabled) == FormTimers::Action::Start) {
      ++timer_starts[timer];
      if (desktop_) desktop_->RecordTimerStart(static_cast<int>(timer));
    }
  }

  void RequestClose() override { ++close_requests; }

  void WaitWithMessages(std::uint32_t ms) override {
    waits.push_back(ms);
    if (desktop_) desktop_->RecordWait(ms);
    if (during_wait) during_wait(ms);
  }

  void ShowWarning(std::u16string_view text) override { warnings.emplace_back(text); }

  std::optional<std::u16string> RunOpenDialog() override {
    ++dialogs;
    return dialog_answer;
  }

  std::map<Edit, std::u16string> edits;
  std::map<Edit, int> writes;  // SetEditText calls per edit
  int callsign_changes = 0;
  std::map<CheckBox, bool> checks;
  std::u16string spot_count_text = u"0";
  std::map<Timer, int> timer_starts;  // system timers started (a restart counts again)
  int close_requests = 0;
  std::vector<std::uint32_t> waits;
  std::function<void(std::uint32_t)> during_wait;
  std::vector<std::u16string> warnings;
  std::optional<std::u16string> dialog_answer;
  int dialogs = 0;

 private:
  FakeDesktop* desktop_;
  FormTimers timers_;
};

}  // namespace spotwright::testing
