// The main window's controls: one table of names, kinds, captions and places.
// Places are client pixels of the 96-DPI layout; the window scales them to its screen.
#pragma once

#include <array>
#include <string_view>

namespace spotwright {

// LayoutForDpi runs both sizes through MulDiv, which rounds to the nearest pixel: at 144 DPI 291
// becomes 437 (from 436.5) and 214 becomes 321.
inline constexpr int kClientWidth = 291;
inline constexpr int kClientHeight = 214;
inline constexpr std::u16string_view kWindowCaption = u"Spotwright";
inline constexpr std::u16string_view kWindowClass = u"TfrmMain";
// Handed to Win32 through data() with no length, so it has to stay a literal, whose terminating
// zero follows the text.
inline constexpr std::u16string_view kPanelClass = u"TRzPanel";

enum class ControlKind { Label, Edit, Button, CheckBox };

// clang-format off
enum class ControlId : int {
  // Values count on from the first of each row, so lbSpots is 107. They serve as the child window
  // ids and as the keys by which FormLayout finds a control's handle.
  Label1 = 101, Label2, Label3, Label4, Label5, Label6, lbSpots,
  edMyCall = 201, edMyGrid, edCallsign, edRST, edFreq, edMMSSTVVPath,
  Button1 = 301, btMMSSTVPath,
  cbPSKReporter = 401, cbDXSummit, cbOmnirig,
};
// clang-format on

struct ControlSpec {
  ControlId id;
  std::u16string_view name;
  ControlKind kind;
  std::u16string_view caption;
  int left, top, width, height;  // labels size themselves to their caption (width, height 0)
  // Centring and upper case apply to edits only; the bold font goes to whatever kind of control
  // sets this.
  bool station_field;            // centred, bold, upper case
};

// Each id needs exactly one row. FormLayout::Control throws for an id without one, and a second
// row with the same id would replace the first control's handle, leaving that control unplaced at
// zero size. The count must match the rows as well: too large a count adds empty rows that become
// labels with id 0.
inline constexpr std::array<ControlSpec, 18> kFormControls{{
    {ControlId::Label1, u"Label1", ControlKind::Label, u"My Call", 56, 5, 0, 0, false},
    {ControlId::Label2, u"Label2", ControlKind::Label, u"My Grid", 54, 54, 0, 0, false},
    {ControlId::Label3, u"Label3", ControlKind::Label, u"Callsign", 196, 5, 0, 0, false},
    {ControlId::Label4, u"Label4", ControlKind::Label, u"RST", 201, 54, 0, 0, false},
    {ControlId::Label5, u"Label5", ControlKind::Label, u"Freq", 200, 105, 0, 0, false},
    {ControlId::Label6, u"Label6", ControlKind::Label, u"Spots:", 40, 155, 0, 0, false},
    {ControlId::lbSpots, u"lbSpots", ControlKind::Label, u"0", 77, 155, 0, 0, false},
    {ControlId::edMyCall, u"edMyCall", ControlKind::Edit, u"", 16, 24, 121, 24, true},
    {ControlId::edMyGrid, u"edMyGrid", ControlKind::Edit, u"", 16, 73, 121, 24, true},
    {ControlId::edCallsign, u"edCallsign", ControlKind::Edit, u"", 152, 24, 121, 24, true},
    {ControlId::edRST, u"edRST", ControlKind::Edit, u"", 152, 73, 121, 24, true},
    {ControlId::edFreq, u"edFreq", ControlKind::Edit, u"", 152, 121, 121, 24, true},
    {ControlId::Button1, u"Button1", ControlKind::Button, u"Open PSKReporter", 111, 151, 162, 25,
     false},
    {ControlId::cbPSKReporter, u"cbPSKReporter", ControlKind::CheckBox, u"Send spot to PSKReporter",
     8, 104, 145, 17, false},
    {ControlId::cbDXSummit, u"cbDXSummit", ControlKind::CheckBox, u"Send spot to DX Summit", 8, 120,
     134, 17, false},
    {ControlId::cbOmnirig, u"cbOmnirig", ControlKind::CheckBox, u"Control OmniRig", 8, 136, 97, 17,
     false},
    {ControlId::edMMSSTVVPath, u"edMMSSTVVPath", ControlKind::Edit, u"", 8, 184, 242, 21, false},
    {ControlId::btMMSSTVPath, u"btMMSSTVPath", ControlKind::Button, u"...", 256, 183, 27, 25,
     false},
}};

}  // namespace spotwright
