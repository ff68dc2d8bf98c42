/*
 * Builds a resizable window around a report list, fills the list from the spot history and keeps
 * its buttons in step with the selection. Open makes the window, and HandleMessage then runs
 * CreateControls, UseDpi and FillList in that order, each relying on what the one before has set
 * up. A filter click, a change in the search box or Refresh leads back to FillList, which rebuilds
 * the list from nothing. Lines are tied to the history by id, so SelectedLines looks each one up
 * again when an action needs it. Buttons, keys and the context menu end in the same few methods.
 */
#include "windows/history_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <set>

#include "common/utf8.h"
#include "common/wide_text_win.h"
#include "core/user_error.h"
#include "history/spot_again.h"
#include "settings/settings_onscreen.h"
#include "settings/window_placement_win.h"
#include "windows/dpi_win.h"
#include "windows/window_controls_win.h"
#include "windows/window_procedure_win.h"

namespace spotwright {

namespace {

// The three filters must stay next to each other and in this order: CheckRadioButton takes kAll to
// kSkipped as one range. The context menu uses the button ids as its commands, and starting at 101
// keeps them all clear of IDCANCEL, which Esc sends.
enum ControlId : int {
  kAll = 101,
  kFailedOrRefused,
  kSkipped,
  kSearchLabel,
  kSearch,
  kNotice,
  kListLabel,
  kList,
  kSpotAgain,
  kCopy,
  kOpenFolder,
};

// At 96 DPI.
constexpr std::array<int, kHistoryColumnCount> kUsualColumns = {125, 85, 70, 45, 95, 330};
// The first size, for when no place was kept; Open scales it to the DPI and caps it at the work
// area.
constexpr int kUsualWidth = 800;
constexpr int kUsualHeight = 440;
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kSearchWidth = 140;
constexpr int kLeastButtonWidth = 75;

// Ctrl without Alt. AltGr reports itself as Ctrl and Alt together, so a character typed with it is
// not mistaken for one of the window's keys.
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0; }

// Puts UTF-8 text on the clipboard as Unicode text; false when the clipboard could not be had.
bool CopyToClipboard(HWND owner, const std::string& text_utf8) {
  const std::wstring text = Wide(FromUtf8(text_utf8));
  if (!OpenClipboard(owner)) return false;
  bool copied = false;
  if (EmptyClipboard()) {
    // One more character than the text holds, for the closing null that CF_UNICODETEXT needs.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = GlobalLock(memory)) {
        CopyMemory(target, text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds the memory belongs to the system and must not be freed
        // here; when it fails, or the lock did, the memory is still ours and is freed below.
        copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!copied) GlobalFree(memory);
    }
  }
  // Reached on every path after a successful OpenClipboard: while it stays open, no other program
  // can use the clipboard.
  CloseClipboard();
  return copied;
}

// The monitor's area without the taskbar, in screen coordinates. A window that is on no monitor
// gets the nearest one's.
RECT WorkAreaOf(HWND window) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

}  // namespace

// Makes no window yet; Open does. The boxes and the history are held by reference, so both must
// outlive this object.
HistoryWindow::HistoryWindow(HINSTANCE instance, HWND owner, MessageBoxes& boxes,
                             const SpotHistory& history, Actions actions)
    : instance_(instance),
      owner_(owner),
      boxes_(boxes),
      history_(history),
      actions_(std::move(actions)) {}

// Destroys a window that is still open without handing its layout back; only Close does that.
HistoryWindow::~HistoryWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void HistoryWindow::Open(const HistoryLayout& layout) {
  // There is one window at most: a second call brings it forward and leaves `layout` unused.
  if (window_ != nullptr) {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
    return;
  }
  WNDCLASSEXW window_class = {};
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  const auto* class_name = reinterpret_cast<const wchar_t*>(kClass.data());
  RegisterGuardedDialogClass<HistoryWindow>(instance_, class_name, window_class);

  // A width of 0 or less counts as not kept, and that column alone takes its usual width.
  for (std::size_t i = 0; i < kHistoryColumnCount; ++i) {
    columns96_[i] = layout.columns[i] > 0 ? layout.columns[i] : kUsualColumns[i];
  }
  // Made at the main window's DPI, on its monitor unless a kept place says otherwise.
  const UINT dpi = DpiOfWindow(owner_);
  // A mixed unit: left and top are screen pixels, while width and height are meant at 96 DPI. The
  // usual size is therefore capped and centred in real pixels first and then scaled back: 1200
  // pixels wide at 144 DPI becomes 1200 * 96 / 144 = 800.
  ScreenRect place;
  if (layout.window) {
    place = *layout.window;
  } else {
    const RECT work = WorkAreaOf(owner_);
    const int width = std::min<int>(ScaleToDpi(kUsualWidth, dpi), work.right - work.left);
    const int height = std::min<int>(ScaleToDpi(kUsualHeight, dpi), work.bottom - work.top);
    place.left = work.left + (work.right - work.left - width) / 2;
    place.top = work.top + (work.bottom - work.top - height) / 2;
    place.right = place.left + MulDiv(width, 96, static_cast<int>(dpi));
    place.bottom = place.top + MulDiv(height, 96, static_cast<int>(dpi));
  }
  CreateWindowExW(0, class_name, reinterpret_cast<const wchar_t*>(kCaption.data()),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left, place.top,
                  ScaleToDpi(place.Width(), dpi), ScaleToDpi(place.Height(), dpi), owner_, nullptr,
                  instance_, this);
  // The WM_NCCREATE handling sets window_ while CreateWindowExW is still running, so the member
  // tells whether the window exists.
  if (window_ == nullptr) throw UserError("The spot history window could not be made.");

  // Sized for the DPI of the monitor it came on, and fitted into that monitor's work area: a
  // size kept on a larger screen or at a lower DPI is made smaller, a place off the work area
  // moved onto it, so that its buttons and columns are seen.
  WindowPlacementWin placement(window_);
  const UINT own_dpi = DpiOfWindow(window_);
  const ScreenRect sized = RectAtCorner(place.left, place.top, ScaleToDpi(place.Width(), own_dpi),
                                        ScaleToDpi(place.Height(), own_dpi));
  const ScreenRect seen = FitIntoWorkArea(sized, placement.Monitors());
  SetWindowPos(window_, nullptr, seen.left, seen.top, seen.Width(), seen.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window_, SW_SHOWNORMAL);
  // The list takes the focus so that the arrow keys and Ctrl+A work at once.
  SetFocus(list_);
}

void HistoryWindow::Close() {
  if (window_ == nullptr) return;
  // Must come before DestroyWindow: WM_DESTROY clears the handles from which the layout is read.
  KeepLayout();
  DestroyWindow(window_);
}

void HistoryWindow::KeepLayout() {
  if (!actions_.keep_layout || list_ == nullptr) return;
  HistoryLayout layout;
  for (std::size_t i = 0; i < kHistoryColumnCount; ++i) {
    const int width = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, i, 0));
    // Back to 96 DPI: 150 pixels at 144 DPI are kept as 100. The lower bound of 1 matters for a
    // column dragged shut, since Open would read 0 as "not kept" and give it the usual width.
    layout.columns[i] = std::clamp(MulDiv(width, 96, static_cast<int>(dpi_)), 1, kHistoryMaxColumn);
  }
  try {
    const ScreenRect normal = WindowPlacementWin(window_).Current().normal;
    // Only the size is scaled to 96 DPI; the corner stays in screen pixels, as Open expects it.
    layout.window = ScreenRect{normal.left, normal.top,
                               normal.left + MulDiv(normal.Width(), 96, static_cast<int>(dpi_)),
                               normal.top + MulDiv(normal.Height(), 96, static_cast<int>(dpi_))};
  } catch (const UserError&) {
    // Its place could not be read: only the columns are kept.
  }
  actions_.keep_layout(layout);
}

// Messages for other windows are left alone. The Ctrl keys are looked at before the dialog
// handling, and a `break` in the switch passes the key on to it, so that the focused control can
// act on it.
bool HistoryWindow::PreTranslate(MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
    return false;
  }
  if (message.message == WM_KEYDOWN && ControlDown()) {
    switch (message.wParam) {
      case 'R': SpotAgain(); return true;
      case 'O': actions_.open_journal_folder(); return true;
      case 'C':
        if (GetFocus() == search_) break;  // the search box copies its own text
        Copy();
        return true;
      case 'F':
        SetFocus(search_);
        // Selects the whole search text, so that typing replaces it.
        SendMessageW(search_, EM_SETSEL, 0, -1);
        return true;
      case 'A':
        if (GetFocus() != list_) break;
        // Index -1 stands for every line of the list.
        ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
        return true;
      default: break;
    }
  }
  // Handles Tab, the arrow keys, Esc and the Alt letters of the captions. When it returns true it
  // has already translated and dispatched the message, so the loop must not do so again.
  return IsDialogMessageW(window_, &message) != FALSE;
}

// A closed window needs nothing: its list is filled anew when it is next made.
void HistoryWindow::Refresh() {
  if (window_ != nullptr) FillList();
}

LRESULT HistoryWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Kept this early because CreateControls, run in WM_CREATE, makes its controls as children of
    // window_.
    case WM_NCCREATE: window_ = window; break;
    case WM_CREATE:
      CreateControls();
      UseDpi(DpiOfWindow(window));
      FillList();
      return 0;
    case WM_SIZE: LayOut(); return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // MinimumWidth and the least height are client sizes, while ptMinTrackSize is that of the
      // whole window, so the frame is added at the window's DPI.
      RECT frame = {0, 0, MinimumWidth(), ScaleToDpi(kHistoryMinHeight, dpi_)};
      AdjustFrameForDpi(&frame, WS_OVERLAPPEDWINDOW, 0, dpi_);
      limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_COMMAND: OnCommand(LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_CONTEXTMENU:
      // The message also comes for right clicks elsewhere in the window; wparam names the window
      // clicked, and only the list has a menu.
      if (reinterpret_cast<HWND>(wparam) != list_) break;
      OnContextMenu(lparam);
      return 0;
    case WM_DPICHANGED: {
      // Before the window is resized, so that the size limits and the layout which the resizing
      // asks for are worked out at the new DPI.
      UseDpi(HIWORD(wparam));
      // The system's suggestion, fitted into the work area.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      const ScreenRect fitted =
          FitIntoWorkArea({suggested.left, suggested.top, suggested.right, suggested.bottom},
                          WindowPlacementWin(window).Monitors());
      SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.Width(), fitted.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE: Close(); return 0;
    case WM_DESTROY:
      // A null window_ is what IsOpen, Refresh and PreTranslate take as closed, and the next Open
      // then makes a new window.
      window_ = nullptr;
      list_ = nullptr;
      search_ = nullptr;
      return 0;
    default: break;
  }
  // The dialog manager's handling: the focus kept across activations, WM_NEXTDLGCTL.
  return DefDlgProcW(window, message, wparam, lparam);
}

// The order of creation is the Tab order. Each label comes right before the control it names,
// because its Alt letter moves the focus to the next control that can take it. WS_GROUP on the
// first filter and on the search label bounds the three radio buttons, so the arrow keys move
// among these alone.
void HistoryWindow::CreateControls() {
  MakeControl(window_, L"BUTTON", L"&All", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kAll);
  MakeControl(window_, L"BUTTON", L"&Failed or refused", BS_AUTORADIOBUTTON, kFailedOrRefused);
  MakeControl(window_, L"BUTTON", L"S&kipped", BS_AUTORADIOBUTTON, kSkipped);
  CheckRadioButton(window_, kAll, kSkipped, kAll);
  MakeControl(window_, L"STATIC", L"Call&sign:", SS_RIGHT | WS_GROUP, kSearchLabel);
  search_ = MakeControl(window_, L"EDIT", L"", ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP, kSearch,
                        WS_EX_CLIENTEDGE);
  // Made even when the notice is empty; LayOut decides whether it shows. SS_NOPREFIX draws an "&"
  // in the text as it is.
  MakeControl(window_, L"STATIC", Wide(history_.notice()), SS_LEFT | SS_NOPREFIX, kNotice);
  MakeControl(window_, L"STATIC", L"Spot &list, newest first:", SS_LEFT, kListLabel);
  // Several lines can be selected, for Copy, and the selection stays visible while a button or the
  // search box has the focus.
  list_ =
      MakeControl(window_, WC_LISTVIEWW, L"",
                  LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, kList, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(list_,
                                    LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  for (std::size_t i = 0; i < kHistoryColumnCount; ++i) {
    std::wstring title = Wide(kHistoryColumns[i]);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = title.data();
    column.cx = columns96_[i];
    column.iSubItem = static_cast<int>(i);
    SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  MakeControl(window_, L"BUTTON", L"Spot a&gain", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
              kSpotAgain);
  MakeControl(window_, L"BUTTON", L"&Copy", BS_PUSHBUTTON | WS_TABSTOP, kCopy);
  MakeControl(window_, L"BUTTON", L"Open journal fol&der", BS_PUSHBUTTON | WS_TABSTOP, kOpenFolder);
}

// The fonts, the columns and the places for `dpi`; the columns keep their widths at 96 DPI.
void HistoryWindow::UseDpi(UINT dpi) {
  if (list_ != nullptr && font_) {
    for (std::size_t i = 0; i < kHistoryColumnCount; ++i) {
      const int width = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, i, 0));
      columns96_[i] = std::max(1, MulDiv(width, 96, static_cast<int>(dpi_)));
    }
  }
  // Only now: the loop above still needs the old DPI to turn the current pixel widths into widths
  // at 96 DPI.
  dpi_ = dpi;
  GdiObject font = WindowFontForDpi(dpi);
  // The controls get the new font before the assignment below lets go of the old one, so none is
  // left drawing with a deleted font.
  SetChildrenFont(window_, font.get());
  font_ = std::move(font);
  for (std::size_t i = 0; i < kHistoryColumnCount; ++i) {
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, ScaleToDpi(columns96_[i], dpi));
  }
  LayOut();
}

// The client width at which neither the filter row nor the button row runs out of room. It adds up
// the same pieces as LayOut, so a change to the spacing there belongs here too. At 96 DPI the top
// row takes 16 for margins, 140 for the search box and 16 for gaps, plus the label and the three
// filters with 12 each.
int HistoryWindow::MinimumWidth() const {
  if (list_ == nullptr) return ScaleToDpi(kHistoryMinWidth, dpi_);
  const auto item = [this](int id) { return GetDlgItem(window_, id); };
  int top_row = 2 * ScaleToDpi(kMargin, dpi_) + ScaleToDpi(kSearchWidth, dpi_) +
                MeasureText(window_, font_.get(), L"Callsign:").cx + ScaleToDpi(4 + 12, dpi_);
  for (int id : {kAll, kFailedOrRefused, kSkipped}) {
    top_row += CheckBoxWidth(item(id), font_.get(), dpi_) + ScaleToDpi(12, dpi_);
  }
  int buttons = 2 * ScaleToDpi(kMargin, dpi_);
  for (int id : {kSpotAgain, kCopy, kOpenFolder}) {
    buttons += ButtonWidth(item(id), font_.get(), dpi_, kLeastButtonWidth) + ScaleToDpi(kGap, dpi_);
  }
  return std::max({top_row, buttons, ScaleToDpi(kHistoryMinWidth, dpi_)});
}

void HistoryWindow::LayOut() {
  // WM_SIZE can arrive before there are controls or a font to measure with.
  if (list_ == nullptr || !font_) return;
  const auto item = [this](int id) { return GetDlgItem(window_, id); };
  const auto s = [this](int value) { return ScaleToDpi(value, dpi_); };
  RECT client;
  GetClientRect(window_, &client);
  const int margin = s(kMargin);
  const int line = MeasureText(window_, font_.get(), L"Xg").cy;
  const int row = line + s(8);
  const int width = std::max<int>(client.right - 2 * margin, 0);

  // The filters, then the search box at the right.
  int x = margin;
  int y = margin;
  for (int id : {kAll, kFailedOrRefused, kSkipped}) {
    const int box = CheckBoxWidth(item(id), font_.get(), dpi_);
    PlaceControl(item(id), x, y, box, row);
    x += box + s(12);
  }
  const int label = MeasureText(window_, font_.get(), L"Callsign:").cx + s(2);
  // At the right margin, yet never over the filters: in a client area 800 wide at 96 DPI it starts
  // at 800 - 8 - 140 = 652, or further right when the filters and the label reach beyond that.
  const int search_left = std::max<int>(x + label + s(4), client.right - margin - s(kSearchWidth));
  PlaceControl(search_, search_left, y, s(kSearchWidth), row);
  PlaceControl(item(kSearchLabel), search_left - s(4) - label, y + (row - line) / 2, label, line);
  y += row + s(kGap);

  // Why earlier spots are missing, when they are.
  HWND notice = item(kNotice);
  // A hidden notice takes no height, so the list label and the list move up into its place.
  if (history_.notice().empty()) {
    ShowWindow(notice, SW_HIDE);
  } else {
    // Measured for the available width, so that a long notice wraps and pushes the list down by
    // its real height.
    const int height = MeasureText(notice, font_.get(), Wide(history_.notice()), width).cy;
    PlaceControl(notice, margin, y, width, height);
    ShowWindow(notice, SW_SHOWNA);
    y += height + s(kGap);
  }
  PlaceControl(item(kListLabel), margin, y,
               MeasureText(window_, font_.get(), L"Spot list, newest first:").cx + s(2), line);
  y += line + s(2);

  // The buttons along the bottom, the list between.
  const int button_height = line + s(12);
  // Worked out from the bottom edge; the list gets what is left above. With a client height of
  // 440, a line of 15 and 96 DPI the buttons are 27 high and start at 405, and the list ends at
  // 399.
  const int buttons_top = client.bottom - margin - button_height;
  x = margin;
  for (int id : {kSpotAgain, kCopy, kOpenFolder}) {
    const int button = ButtonWidth(item(id), font_.get(), dpi_, kLeastButtonWidth);
    PlaceControl(item(id), x, buttons_top, button, button_height);
    x += button + s(kGap);
  }
  PlaceControl(list_, margin, y, width, buttons_top - s(kGap) - y);
  InvalidateRect(window_, nullptr, TRUE);
}

HistoryFilter HistoryWindow::Filter() const {
  if (IsDlgButtonChecked(window_, kFailedOrRefused) == BST_CHECKED) {
    return HistoryFilter::FailedOrRefused;
  }
  if (IsDlgButtonChecked(window_, kSkipped) == BST_CHECKED) return HistoryFilter::Skipped;
  return HistoryFilter::All;
}

// The selection is remembered by id, since row numbers shift when a new spot comes in at the top.
// A selected line that the filter or the search now leaves out loses its selection.
void HistoryWindow::FillList() {
  std::set<std::uint64_t> selected;
  for (const HistoryLine* line : SelectedLines()) selected.insert(line->id);
  const int top = ListView_GetTopIndex(list_);

  // Deleting and selecting lines raises LVN_ITEMCHANGED; the flag keeps OnNotify from updating the
  // buttons each time, and one update follows at the end.
  filling_ = true;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  const auto lines = history_.Lines(Filter(), FromWide(ControlText(search_)));
  int index = 0;
  for (const HistoryLine* line : lines) {
    auto cells = HistoryCells(*line);
    std::wstring first = Wide(cells[0]);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = first.data();
    // The id and not a pointer, so a line that has since left the history is simply not found by
    // SelectedLines.
    item.lParam = static_cast<LPARAM>(line->id);
    index =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (std::size_t column = 1; column < kHistoryColumnCount; ++column) {
      std::wstring text = Wide(cells[column]);
      LVITEMW cell = {};
      cell.iSubItem = static_cast<int>(column);
      cell.pszText = text.data();
      SendMessageW(list_, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&cell));
    }
    if (selected.count(line->id) != 0) {
      ListView_SetItemState(list_, index, LVIS_SELECTED, LVIS_SELECTED);
    }
    ++index;
  }
  if (top > 0 && index > 0) {
    RECT first_row = {};
    ListView_GetItemRect(list_, 0, &first_row, LVIR_BOUNDS);
    // A report list scrolls by pixels: with row 10 at the top and rows 17 high it moves down 170.
    // It is the row number that is restored, not the line that stood there.
    ListView_Scroll(list_, 0, top * (first_row.bottom - first_row.top));
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
  UpdateButtons();
}

// From top to bottom of the list. The pointers lead into the history, so use them before it
// changes.
std::vector<const HistoryLine*> HistoryWindow::SelectedLines() const {
  std::vector<const HistoryLine*> lines;
  if (list_ == nullptr) return lines;
  for (int index = ListView_GetNextItem(list_, -1, LVNI_SELECTED); index >= 0;
       index = ListView_GetNextItem(list_, index, LVNI_SELECTED)) {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
    if (const HistoryLine* line = history_.Find(static_cast<std::uint64_t>(item.lParam))) {
      lines.push_back(line);
    }
  }
  return lines;
}

void HistoryWindow::UpdateButtons() {
  const auto lines = SelectedLines();
  HWND spot_again = GetDlgItem(window_, kSpotAgain);
  HWND copy = GetDlgItem(window_, kCopy);
  // Read before the buttons are switched, so that the test below is about where the focus was.
  HWND focus = GetFocus();
  // With one line selected this depends on CanSpotAgain; with none or several it is off, while
  // Copy needs at least one line.
  EnableWindow(spot_again, lines.size() == 1 && CanSpotAgain(*lines.front()));
  EnableWindow(copy, !lines.empty());
  // A button that can no longer be pressed hands the focus to the list.
  if ((focus == spot_again || focus == copy) && !IsWindowEnabled(focus)) SetFocus(list_);
}

void HistoryWindow::OnCommand(int id, int notification) {
  switch (id) {
    case kAll:
    case kFailedOrRefused:
    case kSkipped:
      if (notification == BN_CLICKED) FillList();
      break;
    case kSearch:
      if (notification == EN_CHANGE) FillList();
      break;
    case kSpotAgain: SpotAgain(); break;
    case kCopy: Copy(); break;
    case kOpenFolder: actions_.open_journal_folder(); break;
    // Esc arrives under this id, from IsDialogMessageW in PreTranslate; no control of the window
    // carries it.
    case IDCANCEL: Close(); break;
    default: break;
  }
}

LRESULT HistoryWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == list_ && header.code == LVN_ITEMCHANGED && !filling_) UpdateButtons();
  return 0;
}

void HistoryWindow::OnContextMenu(LPARAM position) {
  POINT at = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  if (position == -1) {  // from the keyboard: at the focused line
    // With no focused line the call gives -1, and the menu opens at the first line instead.
    const int focused = std::max(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 0);
    RECT rect = {};
    ListView_GetItemRect(list_, focused, &rect, LVIR_LABEL);
    at = {rect.left, rect.bottom};
    ClientToScreen(list_, &at);
  }
  const OwnedMenu menu(CreatePopupMenu());
  const auto add = [&](int id, const wchar_t* text) {
    // The menu takes over each button's state, so the conditions stand in UpdateButtons alone.
    const UINT state = IsWindowEnabled(GetDlgItem(window_, id)) ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(menu.get(), MF_STRING | state, static_cast<UINT_PTR>(id), text);
  };
  // What follows the tab is only shown as a hint; PreTranslate handles the keys themselves.
  add(kSpotAgain, L"Spot a&gain\tCtrl+R");
  add(kCopy, L"&Copy\tCtrl+C");
  add(kOpenFolder, L"Open journal fol&der\tCtrl+O");
  const int chosen =
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  if (chosen != 0) OnCommand(chosen, BN_CLICKED);
}

void HistoryWindow::SpotAgain() {
  const auto lines = SelectedLines();
  // Tested again because Ctrl+R comes here whether or not the button is enabled.
  if (lines.size() != 1 || !CanSpotAgain(*lines.front())) {
    MessageBeep(MB_OK);
    return;
  }
  // A copy: spotting again changes the history, and so the list.
  const HistoryLine line = *lines.front();
  actions_.spot_again(line, window_);
}

void HistoryWindow::Copy() {
  const auto lines = SelectedLines();
  // With nothing selected the clipboard is left as it was; the beep tells of that and of a failed
  // copy alike.
  if (lines.empty() || !CopyToClipboard(window_, HistoryCsv(lines))) MessageBeep(MB_OK);
}

}  // namespace spotwright
