// What the operator sees of the spots' outcomes without opening anything: a mark before
// "Spots:" painted on the panel (OK, ..., ! or skip, so it reads without colour; CSV! while
// journal rows wait for their file), and tooltips of the common tooltip control on the
// destinations' check boxes, on "Spots:" and the count, and on the callsign field while MMSSTV
// is not being read. No control is added or moved.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "spots/spot_ledger.h"
#include "spots/spotting.h"
#include "windows/form_layout.h"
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
  // While a spot waits: the seconds left (the mark before "Spots:" shows them) and the line that
  // names the station, frequency and destinations at the head of the tips on "Spots:" and the
  // count. A spot waiting for a frequency has a line and no seconds. Nothing: no spot waits.
  void ShowCountdown(const std::optional<WaitingSpot>& waiting);
  // The tip of My Call or My Grid while it is wrong (nothing: it is not).
  void ShowFieldProblem(ControlId field, const std::optional<std::string>& problem);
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
      u"MMSSTV is not running: Spotwright reads it as soon as its window appears. Start it, or "
      u"pick MMSSTV.EXE with the \u2026 button to start it from there.";

 private:
  HWND ControlOf(int id) const { return GetDlgItem(panel_, id); }
  void ToolMessage(UINT message, HWND control, UINT flags, std::optional<std::u16string_view> text);
  void AddTool(HWND control, std::u16string_view text);
  void RemoveTool(HWND control);
  void SetTip(HWND control, std::u16string_view text);
  void ShowMarkAndCountTip();
  RECT MarkArea() const;
  // On the panel's own WM_PAINT.
  void PaintMark(HDC dc) const;

  FormLayout& layout_;
  HWND panel_ = nullptr;
  HWND tooltip_ = nullptr;
  std::u16string mark_;  // the mark painted now
  std::optional<WaitingSpot> countdown_;
  std::u16string count_tip_;   // the tip on "Spots:" and the count, but for the countdown's line
  std::u16string mark_below_;  // the mark when no spot waits
  bool start_checked_ = false;
  bool callsign_tip_ = false;
};

}  // namespace spotwright
