// My Call and My Grid shown wrong where the operator types them: a field that is no callsign, or
// no 4- or 6-character locator, is drawn in dark red on a pale red ground, readable at a glance
// beside MMSSTV, and its tooltip says why. No box, no control added or moved.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "common/handles_win.h"
#include "windows/form_layout_win.h"
#include "windows/spot_outcome_view_win.h"

namespace spotwright {

class OwnStationMarks {
 public:
  OwnStationMarks(FormLayout& layout, SpotOutcomeView& view);

  // After either field changed: marks them anew.
  void Check(std::u16string_view my_call, std::u16string_view my_grid);
  // WM_CTLCOLOREDIT: the brush of a field shown wrong (with its colours set in `dc`), else none.
  HBRUSH Colour(HDC dc, HWND edit) const;

  bool call_wrong() const { return call_problem_.has_value(); }
  bool grid_wrong() const { return grid_problem_.has_value(); }

 private:
  FormLayout& layout_;
  SpotOutcomeView& view_;
  GdiObject brush_;
  std::optional<std::string> call_problem_;
  std::optional<std::string> grid_problem_;
};

}  // namespace spotwright
