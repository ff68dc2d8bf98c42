// The main window's look: the gradient panel, the controls of the layout table, their fonts
// and their places at the window's DPI.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "windows/form_layout.h"
#include "common/handles_win.h"

namespace spotwright {

class FormLayout {
 public:
  // Registers the panel's window class; call once before the first CreateControls.
  static void RegisterPanelClass(HINSTANCE instance);

  // Makes the panel and every control of the layout table on it, then lays them out.
  void CreateControls(HWND window, HINSTANCE instance);
  // Sets the fonts (8 points), places the controls, widens check boxes whose captions need it
  // into free space and sizes the window for its client area at `dpi`.
  void LayoutForDpi(UINT dpi);
  // WM_DPICHANGED: lays out anew and moves the window to the system's suggested place.
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  // A transparent label leaves its old text behind: resizes it to its new caption and
  // repaints the panel beneath it.
  void RepaintLabel(ControlId id);

  HWND Control(ControlId id) const { return controls_.at(id); }
  HWND panel() const { return panel_; }
  UINT dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT HandlePanelMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  int CheckBoxWidth(HDC dc, HGDIOBJ font, const std::wstring& caption) const;
  GdiObject FitCheckBox(HWND box, HDC dc, HGDIOBJ font, LOGFONTW face) const;

  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  std::map<ControlId, HWND> controls_;
  GdiObject font_;
  GdiObject bold_font_;
  std::map<ControlId, GdiObject> caption_fonts_;  // smaller fonts of captions that need them
  UINT dpi_ = 96;
};

}  // namespace spotwright
