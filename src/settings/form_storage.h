// The settings store of the main window: the window's position and six of the operator's
// choices, kept in the "TfrmMain" section of Spotwright.ini between runs.
#pragma once

#include <string>
#include <string_view>

#include "core/form.h"
#include "core/profile.h"
#include "settings/window_placement.h"

namespace spotwright {

inline constexpr std::u16string_view kSettingsSection = u"TfrmMain";

class FormStorage {
 public:
  FormStorage(ProfileFile& profile, Form& form, WindowPlacement& window)
      : profile_(profile), form_(form), window_(window) {}

  // Puts the stored position and the six properties back; call right before the window's
  // first show handler. Runs once: later calls do nothing. A missing or unreadable file leaves
  // everything as it is. Throws UserError only when the window refused its position, and then
  // after the six properties were restored, so the caller shows the error and goes on.
  void Restore();

  // Writes the position and the six properties; call when the window's close is accepted.
  // Runs once, and only after Restore: other calls do nothing. Throws UserError (one message
  // for the operator, naming nothing the operator cannot act on) when the file could not be
  // written; the file then keeps its old content, and the caller shows the error and goes on
  // closing.
  void Save();

  // My Call as the file holds it, as Restore puts it in its field (trimmed; empty when none).
  std::u16string StoredMyCall();

 private:
  std::u16string Read(std::u16string_view key, std::u16string_view fallback);
  // A value kept per screen resolution, falling back to the plain key when that is absent or
  // empty.
  std::u16string ReadForScreen(std::u16string_view key, const ScreenSize& screen);
  void RestorePosition();
  void RestoreProperties();
  void WritePosition();
  void WriteProperties();
  // Throws UserError when the key could not be written.
  void Write(std::u16string_view key, std::u16string_view value);

  ProfileFile& profile_;
  Form& form_;
  WindowPlacement& window_;
  bool restored_ = false;
  bool saved_ = false;
};

}  // namespace spotwright
