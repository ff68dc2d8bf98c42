// The main window's look: the gradient panel, the controls of the layout table, their fonts
// and their places at the window's DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/handles_win.h"
#include "windows/form_layout.h"
#include "windows/message_boxes_win.h"

namespace spotwright {

class FormLayout {
 public:
  // Makes the panel and every control of the layout table on it, then lays them out. What the
  // panel's procedure catches goes to `boxes`.
  void CreateControls(HWND window, HINSTANCE instance, MessageBoxes& boxes);
  // Sets the one font (8 points; bold in the station fields), places the controls, widens check
  // boxes whose captions need it into free space (never over another control) and sizes the
  // window for its client area at `dpi`. A caption that still does not fit is drawn in a
  // narrower form of the same face, as high as the window's font.
  void LayoutForDpi(UINT dpi);
  // WM_DPICHANGED: lays out anew and moves the window to the system's suggested place.
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  // A transparent label leaves its old text behind: resizes it to its new caption and
  // repaints the panel beneath it.
  void RepaintLabel(ControlId id);

  // What paints on the panel over its gradient, in the panel's own WM_PAINT (none: nothing).
  void SetPanelPainter(std::function<void(HDC)> painter) { panel_painter_ = std::move(painter); }
  // What a double-click on the panel itself (not on a control) does, at that point of it.
  void SetPanelDoubleClick(std::function<void(POINT)> action) {
    panel_double_click_ = std::move(action);
  }

  HWND Control(ControlId id) const { return controls_.at(id); }

  // The gradient panel's messages (window_procedure_win.h).
  LRESULT HandleMessage(HWND panel, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_->Error(text); }
  HWND panel() const { return panel_; }
  UINT dpi() const { return dpi_; }

 private:
  int CheckBoxWidth(HDC dc, HGDIOBJ font, const std::wstring& caption) const;
  // Returns the narrower font the box was given, or none.
  GdiObject FitCheckBox(HWND box, HDC dc, HGDIOBJ font, const LOGFONTW& face) const;

  MessageBoxes* boxes_ = nullptr;
  std::function<void(HDC)> panel_painter_;
  std::function<void(POINT)> panel_double_click_;
  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  std::map<ControlId, HWND> controls_;
  GdiObject font_;
  GdiObject bold_font_;
  // The narrower fonts of check boxes whose captions do not fit in the window's font.
  std::vector<GdiObject> narrow_fonts_;
  UINT dpi_ = 96;
};

}  // namespace spotwright
