// Which of the window's two timers run, and what the system timer must do when one is
// switched: enabling a timer that already runs leaves it alone, so its interval is not
// restarted (a second callsign change does not push the spot back by another 15 s).
#pragma once

#include <map>

#include "core/form.h"

namespace spotwright {

class FormTimers {
 public:
  enum class Action { None, Start, Stop };

  // Notes the switch and says what the system timer must do for it.
  Action Enable(Timer timer, bool enabled);
  bool IsEnabled(Timer timer) const;

 private:
  std::map<Timer, bool> enabled_;
};

}  // namespace spotwright
