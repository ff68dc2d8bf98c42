// The main window's look: the gradient panel, the controls of the layout table, their fonts
// and their places at the window's DPI.
#pragma once

#include <windows.h>

#include <map>

#include "app/form_layout.h"
#include "desktop/handles_win.h"

namespace spotwright {

class FormLayout {
 public:
  // Registers the panel's window class; call once before the first CreateControls.
  static void RegisterPanelClass(HINSTANCE instance);

  // Makes the panel and every control of the layout table on it, then lays them out.
  void CreateControls(HWND window, HINSTANCE instance);
  // Sets the fonts, places the controls and sizes the window for `dpi`.
  void LayoutForDpi(UINT dpi);
  // A transparent label leaves its old text behind: resizes it to its new caption and
  // repaints the panel beneath it.
  void RepaintLabel(ControlId id);

  HWND Control(ControlId id) const { return controls_.at(id); }
  UINT dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  std::map<ControlId, HWND> controls_;
  GdiObject font_;
  GdiObject bold_font_;
  UINT dpi_ = 96;
};

}  // namespace spotwright
