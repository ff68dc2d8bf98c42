/*
 * Check keeps the latest problem text of each field and refreshes a field's tooltip and drawing
 * only when that text changed; Colour later reads the same texts while the edit is being painted.
 */
#include "windows/own_station_marks_win.h"

#include "spots/own_station.h"
#include "windows/form_layout.h"

namespace spotwright {

namespace {

constexpr COLORREF kWrongText = RGB(150, 0, 0);
constexpr COLORREF kWrongGround = RGB(255, 200, 200);

}  // namespace

OwnStationMarks::OwnStationMarks(FormLayout& layout, SpotOutcomeView& view)
    : layout_(layout), view_(view), brush_(CreateSolidBrush(kWrongGround)) {}

void OwnStationMarks::Check(std::u16string_view my_call, std::u16string_view my_grid) {
  auto call = MyCallProblem(my_call);
  auto grid = MyGridProblem(my_grid);
  // The texts are compared, so a field that stays wrong for another reason still gets its new
  // tooltip.
  if (call == call_problem_ && grid == grid_problem_) return;
  // Taken before the moves below overwrite the old texts.
  const bool call_changed = call != call_problem_;
  const bool grid_changed = grid != grid_problem_;
  call_problem_ = std::move(call);
  grid_problem_ = std::move(grid);
  if (call_changed) {
    view_.ShowFieldProblem(
        ControlId::edMyCall,
        call_problem_ ? std::optional<std::string>(*call_problem_ +
                                                   ": nothing is spotted to any destination until "
                                                   "it is one.")
                      : std::nullopt);
    // This only asks for a repaint; the colours change when the edit next sends WM_CTLCOLOREDIT.
    InvalidateRect(layout_.Control(ControlId::edMyCall), nullptr, TRUE);
  }
  if (grid_changed) {
    view_.ShowFieldProblem(
        ControlId::edMyGrid,
        grid_problem_ ? std::optional<std::string>(*grid_problem_ +
                                                   ": PSK Reporter reports go without a locator "
                                                   "until it is one.")
                      : std::nullopt);
    InvalidateRect(layout_.Control(ControlId::edMyGrid), nullptr, TRUE);
  }
}

HBRUSH OwnStationMarks::Colour(HDC dc, HWND edit) const {
  const bool wrong = (edit == layout_.Control(ControlId::edMyCall) && call_problem_) ||
                     (edit == layout_.Control(ControlId::edMyGrid) && grid_problem_);
  // Without a brush, no colours are set in `dc` either.
  if (!wrong || !brush_) return nullptr;
  SetTextColor(dc, kWrongText);
  // This colours the ground behind the characters and the brush the rest, so both use
  // kWrongGround.
  SetBkColor(dc, kWrongGround);
  return static_cast<HBRUSH>(brush_.get());
}

}  // namespace spotwright
