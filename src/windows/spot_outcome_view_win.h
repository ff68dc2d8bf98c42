// What the operator sees of the spots' outcomes without opening anything: a mark before
// "Spots:" painted on the panel (OK, ..., ! or skip, so it reads without colour; CSV! while
// journal rows wait for their file), and tooltips of the common tooltip control on the
// destinations' check boxes, on "Spots:" and the count, and on the callsign field while MMSSTV
// is not being read. No control is added or moved.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "spots/spot_ledger.h"
#include "windows/form_layout_win.h"

namespace spotwright {

class SpotOutcomeView {
 public:
  // `window` owns the tooltip; the layout's panel holds the controls (by their ids) and paints
  // the mark.
  SpotOutcomeView(HINSTANCE instance, HWND window, FormLayout& layout);
  ~SpotOutcomeView();
  SpotOutcomeView(const SpotOutcomeView&) = delete;
  SpotOutcomeView& operator=(const SpotOutcomeView&) = delete;

  // Brings the tooltips and the mark up to date with the ledger, and with the frequency text a
  // spot waits for while it is no number (the mark Freq?).
  // With the DX cluster node on, its line follows DX Summit's tip and the count's.
  void Show(const SpotLedger& ledger, const std::optional<std::u16string>& stuck_frequency,
            bool cluster_on = false);
  // At the end of the start-up: whether MMSSTV is being read. From then on PollingChanged
  // follows the poll timer.
  void StartChecked(bool polling);
  void PollingChanged(bool polling);
  // Whether a point of the panel lies on the mark's place.
  bool IsOnMark(POINT at) const {
    const RECT area = MarkArea();
    return PtInRect(&area, at) != FALSE;
  }

  // The callsign field's tip while MMSSTV is not being read.
  static constexpr std::u16string_view kNotPollingTip =
      u"MMSSTV was not running at start: start it with the \u2026 button";

 private:
  HWND ControlOf(int id) const { return GetDlgItem(panel_, id); }
  void ToolMessage(UINT message, HWND control, UINT flags, std::optional<std::u16string_view> text);
  void AddTool(HWND control, std::u16string_view text);
  void RemoveTool(HWND control);
  void SetTip(HWND control, std::u16string_view text);
  RECT MarkArea() const;
  // On the panel's own WM_PAINT.
  void PaintMark(HDC dc) const;

  FormLayout& layout_;
  HWND panel_ = nullptr;
  HWND tooltip_ = nullptr;
  std::u16string mark_;  // the mark painted now
  bool start_checked_ = false;
  bool callsign_tip_ = false;
};

}  // namespace spotwright
