// What the handlers see of the main window: its controls, timers and boxes.
//
// The Win32 window implements this; tests use a fake. Handlers (poll tick, spot timer,
// launcher, logbook switching, settings) are written against it so they run natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// The edits of the main window.
enum class Edit { MyCall, MyGrid, Callsign, Rst, Freq, MmsstvPath };
// The check boxes.
enum class CheckBox { PskReporter, DxSummit, Omnirig };
// The two timers: the 1 s poll timer and the send timer, which ticks every second while a spot
// waits (spots/spot_schedule.h decides when it goes).
enum class Timer { Poll, SendSpot };

inline constexpr std::uint32_t kPollIntervalMs = 1000;
inline constexpr std::uint32_t kSendSpotIntervalMs = 1000;

class Form {
 public:
  virtual ~Form() = default;

  virtual std::u16string EditText(Edit edit) const = 0;
  // Sets the edit's text. The five station edits convert to capitals as they take it; a
  // change of the text raises the edit's change event (edCallsign's arms the send timer).
  virtual void SetEditText(Edit edit, std::u16string_view text) = 0;
  // The text as the edit would hold it after SetEditText (capitals for the station edits).
  virtual std::u16string AsHeld(Edit edit, std::u16string_view text) const = 0;

  virtual bool IsChecked(CheckBox box) const = 0;
  virtual void SetChecked(CheckBox box, bool checked) = 0;

  // The "Spots:" counter label.
  virtual void SetSpotCountText(std::u16string_view text) = 0;

  virtual bool IsTimerEnabled(Timer timer) const = 0;
  // Enabling a timer that already runs changes nothing (its interval is not restarted).
  virtual void EnableTimer(Timer timer, bool enabled) = 0;

  // Requests the window's close (as the operator's close would).
  virtual void RequestClose() = 0;

  // Processes window messages until `ms` milliseconds have passed; handlers may run inside.
  virtual void WaitWithMessages(std::uint32_t ms) = 0;

  // A warning box with a single OK button.
  virtual void ShowWarning(std::u16string_view text) = 0;

  // The open-file dialog (no filter, no initial folder): the chosen full path, or nullopt
  // when cancelled.
  virtual std::optional<std::u16string> RunOpenDialog() = 0;
};

}  // namespace spotwright
