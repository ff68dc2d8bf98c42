#include "settings/form_storage.h"

#include <array>
#include <exception>

#include "settings/settings_onscreen.h"
#include "core/settings_values.h"
#include "core/text.h"
#include "core/user_error.h"

namespace spotwright {

namespace {

// The six properties, in the order the file holds them: the check boxes, then the edits.
struct CheckBoxProperty {
  CheckBox box;
  std::u16string_view key;
};
struct EditProperty {
  Edit edit;
  std::u16string_view key;
};
constexpr std::array<CheckBoxProperty, 3> kCheckBoxProperties = {{
    {CheckBox::DxSummit, u"cbDXSummit_Checked"},
    {CheckBox::Omnirig, u"cbOmnirig_Checked"},
    {CheckBox::PskReporter, u"cbPSKReporter_Checked"},
}};
constexpr std::array<EditProperty, 3> kEditProperties = {{
    {Edit::MyCall, u"edMyCall_Text"},
    {Edit::MyGrid, u"edMyGrid_Text"},
    {Edit::MmsstvPath, u"edMMSSTVVPath_Text"},
}};

// The version of the stored layout this window reads; a file with a lower one is ignored.
constexpr std::int32_t kFormVersion = 0;
// The show state written while the application is minimised (SW_SHOWMINIMIZED).
constexpr std::uint32_t kShowMinimized = 2;

FourInts MinMaxInts(const Placement& placement) {
  return {placement.min_position.x, placement.min_position.y, placement.max_position.x,
          placement.max_position.y};
}

FourInts NormalInts(const ScreenRect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

void FormStorage::Restore() {
  if (restored_) return;
  restored_ = true;
  const auto version = ParseInt(Read(u"FormVersion", u"")).value_or(0);
  if (version < kFormVersion) return;
  std::exception_ptr position_error;
  try {
    RestorePosition();
  } catch (const UserError&) {
    position_error = std::current_exception();
  }
  RestoreProperties();
  if (position_error) std::rethrow_exception(position_error);
}

void FormStorage::Save() {
  if (!restored_ || saved_) return;
  saved_ = true;
  Write(u"FormVersion", IntText(0));
  WritePosition();
  Write(u"Visible", u"0");
  WriteProperties();
  // A commit fails only when the file could be neither replaced nor written in place.
  if (!profile_.Commit()) {
    throw UserError(
        "The settings could not be saved: Spotwright.ini beside the program can not be written.");
  }
}

std::u16string FormStorage::StoredMyCall() { return Trim(Read(u"edMyCall_Text", u"")); }

std::u16string FormStorage::Read(std::u16string_view key, std::u16string_view fallback) {
  return profile_.ReadString(kSettingsSection, key, fallback);
}

std::u16string FormStorage::ReadForScreen(std::u16string_view key, const ScreenSize& screen) {
  const std::u16string for_screen = Trim(Read(KeyForScreen(key, screen.width, screen.height), u""));
  if (!for_screen.empty()) return for_screen;
  return Trim(Read(key, u""));
}

// Position only: the window comes back where it was, in its normal state. Its border is fixed,
// so the stored size is not used.
void FormStorage::RestorePosition() {
  const Placement present = window_.Current();
  const ScreenSize screen = window_.PrimaryScreenSize();
  const int present_ppi = window_.ScreenPixelsPerInch();

  Placement placement = present;
  placement.flags = static_cast<std::uint32_t>(
      ParseInt(Read(u"Flags", u"")).value_or(static_cast<std::int32_t>(present.flags)));
  const FourInts min_max = ParseFourInts(ReadForScreen(u"MinMaxPos", screen), {0, 0, 0, 0});
  placement.min_position = {min_max[0], min_max[1]};
  placement.max_position = {min_max[2], min_max[3]};

  const std::u16string normal_text = ReadForScreen(u"NormPos", screen);
  // No stored position at all: the window stays where the system put it.
  if (normal_text.empty()) return;
  const FourInts normal = ParseFourInts(normal_text, NormalInts(present.normal));

  if (ParseInt(Read(u"PixelsPerInch", u"")).value_or(present_ppi) != present_ppi) return;

  const ScreenRect stored =
      RectAtCorner(normal[0], normal[1], present.normal.Width(), present.normal.Height());
  if (!(stored.left < stored.right)) return;
  placement.normal = KeepOnMonitors(stored, window_.Monitors());
  window_.Apply(placement);
}

void FormStorage::RestoreProperties() {
  for (const auto& property : kCheckBoxProperties) {
    try {
      const bool present = form_.IsChecked(property.box);
      const auto checked = ParseBool(Read(property.key, BoolText(present)));
      if (checked && *checked != present) form_.SetChecked(property.box, *checked);
    } catch (const std::exception&) {
      // A value that can not be read or assigned leaves the box as it is.
    }
  }
  for (const auto& property : kEditProperties) {
    try {
      const std::u16string present = form_.EditText(property.edit);
      const std::u16string value = Trim(Read(property.key, present));
      if (value != present) form_.SetEditText(property.edit, value);
    } catch (const std::exception&) {
      // A value that can not be read or assigned leaves the edit as it is.
    }
  }
}

void FormStorage::WritePosition() {
  const Placement placement = window_.Current();
  const ScreenSize screen = window_.PrimaryScreenSize();
  Write(u"Flags", IntText(static_cast<std::int32_t>(placement.flags)));
  Write(u"ShowCmd",
        IntText(window_.IsApplicationMinimized() ? kShowMinimized
                                                 : static_cast<std::int32_t>(placement.show_cmd)));
  Write(u"PixelsPerInch", IntText(window_.ScreenPixelsPerInch()));
  const std::u16string min_max = FourIntsText(MinMaxInts(placement));
  Write(KeyForScreen(u"MinMaxPos", screen.width, screen.height), min_max);
  Write(u"MinMaxPos", min_max);
  const std::u16string normal = FourIntsText(NormalInts(placement.normal));
  Write(KeyForScreen(u"NormPos", screen.width, screen.height), normal);
  Write(u"NormPos", normal);
}

void FormStorage::WriteProperties() {
  for (const auto& property : kCheckBoxProperties) {
    Write(property.key, BoolText(form_.IsChecked(property.box)));
  }
  for (const auto& property : kEditProperties) {
    Write(property.key, WrapQuoted(Trim(form_.EditText(property.edit))));
  }
}

void FormStorage::Write(std::u16string_view key, std::u16string_view value) {
  if (!profile_.WriteString(kSettingsSection, key, value)) {
    throw UserError(
        "The settings could not be saved: Spotwright.ini beside the program can not be written.");
  }
}

}  // namespace spotwright
