#include "windows/spotting_settings_dialog_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "cluster/password_protection_win.h"
#include "common/wide_text_win.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/spot_comment.h"
#include "windows/dpi_win.h"
#include "windows/key_route_win.h"
#include "windows/window_controls_win.h"
#include "windows/window_procedure_win.h"

namespace spotwright {

namespace {

enum ControlId : int {
  kNeverLabel = 201,
  kNever,
  kNeverNote,
  kNeverProblem,
  kRepeatLabel,
  kRepeat,
  kRepeatNote,
  kRepeatProblem,
  kCheckCallsign,
  kCheckCallsignNote,
  kCheckBands,
  kCheckBandsNote,  // no longer made: the callsign check's note tells of both
  kJournal,
  kJournalNote,
  kServers,
  kServersNote,
  kReportLabel,
  kReport,
  kReportProblem,
  kWebLabel,
  kWeb,
  kWebProblem,
  kDxSummitLabel,
  kDxSummit,
  kDxSummitProblem,
  kCommentLabel,
  kComment,
  kCommentNote,  // what goes out, updated as it is typed
  kCommentProblem,
  // The DX cluster's group.
  kCluster,
  kClusterNote,  // no longer made: the group's labels say it
  kNodeLabel,
  kNode,
  kNodeProblem,
  kLoginLabel,
  kLogin,
  kLoginProblem,
  kPasswordLabel,
  kPassword,
  kForgetPassword,
};

// Without WS_CLIPCHILDREN: the window paints the inside of the servers' group box, which the
// box itself leaves to it.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// At 96 DPI.
constexpr int kColumnWidth = 320;
constexpr int kColumnGap = 18;
constexpr int kMargin = 11;
constexpr int kLineGap = 2;
constexpr int kSectionGap = 8;
constexpr int kGroupPadding = 9;
constexpr int kLabelGap = 6;
constexpr int kLeastButtonWidth = 75;

// The dialog's layout: two columns of rows, each column read top to bottom, the left one first
// (the order the keyboard takes, as the controls are made in it): what is spotted and the
// journal on the left, the servers and the DX cluster node on the right. A new setting is a
// row here and its controls in CreateControls, in the same order; the dialog grows to hold it
// (the tests check it still fits a 1280 x 800 screen at 144 DPI).
enum class RowKind {
  Line,        // `control`: a label or a note across the column, in as many lines as it needs;
               // a problem line that names nothing takes no room
  Field,       // `label` with the edit `control` beside it, `size` pixels wide (0: to the right)
  TallField,   // the edit `control` across the column, `size` lines of text high
  Switch,      // the check box `control`
  GroupStart,  // the group box `control` around the rows up to its GroupEnd
  GroupEnd,
  Gap,  // room between two settings
};
struct LayoutRow {
  RowKind kind;
  int control = 0;
  int label = 0;
  int size = 0;
};
using R = RowKind;
constexpr LayoutRow kLeftColumn[] = {
    {R::Line, kNeverLabel},
    {R::TallField, kNever, 0, 3},
    {R::Line, kNeverNote},
    {R::Line, kNeverProblem},
    {R::Gap},
    {R::Field, kRepeat, kRepeatLabel, 60},
    {R::Line, kRepeatNote},
    {R::Line, kRepeatProblem},
    {R::Gap},
    {R::Switch, kCheckCallsign},
    {R::Switch, kCheckBands},
    {R::Line, kCheckCallsignNote},  // for both checks
    {R::Gap},
    {R::Switch, kJournal},
    {R::Line, kJournalNote},
};
constexpr LayoutRow kRightColumn[] = {
    {R::GroupStart, kServers},
    {R::Line, kServersNote},
    {R::Field, kReport, kReportLabel},
    {R::Line, kReportProblem},
    {R::Field, kWeb, kWebLabel},
    {R::Line, kWebProblem},
    {R::Field, kDxSummit, kDxSummitLabel},
    {R::Line, kDxSummitProblem},
    {R::GroupEnd},
    // What the spots say: the line under the field shows it, or what is wrong with it.
    {R::Field, kComment, kCommentLabel},
    {R::Line, kCommentNote},
    {R::Line, kCommentProblem},
    {R::Gap},
    // The DX cluster node, in a group of its own.
    {R::GroupStart, kCluster},
    {R::Field, kNode, kNodeLabel},
    {R::Line, kNodeProblem},
    {R::Field, kLogin, kLoginLabel},
    {R::Line, kLoginProblem},
    {R::Field, kPassword, kPasswordLabel},
    {R::Switch, kForgetPassword},
    {R::GroupEnd},
};

// A field, its label and the line that names what is wrong with it.
struct Field {
  SettingsField field;
  int edit;
  int problem;
};
constexpr std::array<Field, 8> kFields = {{
    {SettingsField::NeverSpot, kNever, kNeverProblem},
    {SettingsField::RepeatMinutes, kRepeat, kRepeatProblem},
    {SettingsField::Comment, kComment, kCommentProblem},
    {SettingsField::ReportHost, kReport, kReportProblem},
    {SettingsField::WebHost, kWeb, kWebProblem},
    {SettingsField::DxSummitHost, kDxSummit, kDxSummitProblem},
    {SettingsField::ClusterNode, kNode, kNodeProblem},
    {SettingsField::ClusterLogin, kLogin, kLoginProblem},
}};

bool IsProblem(int id) {
  return std::any_of(kFields.begin(), kFields.end(),
                     [id](const Field& field) { return field.problem == id; });
}

// The usual hosts, shown in a blank host field.
constexpr std::array<std::pair<int, const wchar_t*>, 3> kUsualHosts = {{
    {kReport, L"report.pskreporter.info"},
    {kWeb, L"pskreporter.info"},
    {kDxSummit, L"www.dxsummit.fi"},
}};

}  // namespace

SpottingSettingsDialog::SpottingSettingsDialog(HINSTANCE instance, HWND owner, MessageBoxes& boxes,
                                               Save save)
    : instance_(instance), owner_(owner), boxes_(boxes), save_(std::move(save)) {}

SpottingSettingsDialog::~SpottingSettingsDialog() { Finish(); }

bool SpottingSettingsDialog::Run(const SpottingSettingsFields& shown) {
  WNDCLASSEXW window_class = {};
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  const auto* class_name = reinterpret_cast<const wchar_t*>(kClass.data());
  RegisterGuardedDialogClass<SpottingSettingsDialog>(instance_, class_name, window_class);
  done_ = false;
  saved_ = false;
  CreateWindowExW(kExStyle, class_name, reinterpret_cast<const wchar_t*>(kCaption.data()), kStyle,
                  0, 0, 0, 0, owner_, nullptr, instance_, this);
  if (window_ == nullptr) throw UserError("The spotting settings dialog could not be made.");
  Fill(shown);
  ShowProblems();

  // Centred over the main window, within its monitor's work area.
  RECT owner = {};
  GetWindowRect(owner_, &owner);
  RECT own = {};
  GetWindowRect(window_, &own);
  PlaceWithinWorkArea((owner.left + owner.right - (own.right - own.left)) / 2,
                      (owner.top + owner.bottom - (own.bottom - own.top)) / 2, owner_);

  EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetFocus(GetDlgItem(window_, kNever));

  MSG message;
  while (!done_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
      break;
    }
    if (got == -1) break;
    if (PreTranslate(message) || RouteKeys(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Finish();
  return saved_;
}

// At (left, top), or as near as the work area of `monitor_of`'s monitor lets the whole dialog
// be seen: its top-left corner first where it is larger.
void SpottingSettingsDialog::PlaceWithinWorkArea(int left, int top, HWND monitor_of) {
  RECT own = {};
  GetWindowRect(window_, &own);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(monitor_of, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  left = std::clamp<int>(left, work.left, std::max<int>(work.left, work.right - width));
  top = std::clamp<int>(top, work.top, std::max<int>(work.top, work.bottom - height));
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Called from a message handled inside Run's loop: done_ ends that loop as soon as the handler
// returns, and the window is already gone by then.
void SpottingSettingsDialog::Abandon() {
  done_ = true;
  Finish();
}

void SpottingSettingsDialog::BringForward() const {
  if (window_ != nullptr) SetForegroundWindow(window_);
}

// The owner first takes its input back, so that it is the window activated when the dialog
// goes.
void SpottingSettingsDialog::Finish() {
  // WM_DESTROY clears window_, so a call after the window has gone, such as the destructor's after
  // Run, ends here.
  if (window_ == nullptr) return;
  if (IsWindow(owner_)) EnableWindow(owner_, TRUE);
  DestroyWindow(window_);
}

LRESULT SpottingSettingsDialog::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: window_ = window; break;
    case WM_CREATE:
      CreateControls();
      UseDpi(DpiOfWindow(owner_));
      return 0;
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDOK) OnOk();
      if (id == IDCANCEL) done_ = true;
      if (HIWORD(wparam) == EN_CHANGE && GetDlgItem(window, id) == reinterpret_cast<HWND>(lparam)) {
        ShowProblems();
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (IsProblem(GetDlgCtrlID(reinterpret_cast<HWND>(lparam)))) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0xB0, 0x00, 0x00));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DPICHANGED: {
      UseDpi(HIWORD(wparam));
      // Where the system suggests, laid out for the new DPI, and kept within the work area of
      // the monitor it is on now.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      PlaceWithinWorkArea(suggested.left, suggested.top, window);
      return 0;
    }
    case WM_CLOSE: done_ = true; return 0;
    case WM_DESTROY: window_ = nullptr; return 0;
    default: break;
  }
  return DefDlgProcW(window, message, wparam, lparam);
}

void SpottingSettingsDialog::CreateControls() {
  const auto label = [this](int id, const wchar_t* text) {
    MakeControl(window_, L"STATIC", text, SS_LEFT, id);
  };
  const auto note = [this](int id, const wchar_t* text) {
    MakeControl(window_, L"STATIC", text, SS_LEFT | SS_NOPREFIX, id);
  };
  const auto edit = [this](int id, DWORD style) {
    MakeControl(window_, L"EDIT", L"", style | WS_TABSTOP | WS_GROUP, id, WS_EX_CLIENTEDGE);
  };
  label(kNeverLabel, L"&Never spot these calls, one per line:");
  edit(kNever, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_UPPERCASE | WS_VSCROLL);
  note(kNeverNote,
       L"Spotwright never spots them, nor your own call (My Call); a call covers its portable "
       L"forms too, such as G4XYZ/P.");
  note(kNeverProblem, L"");
  label(kRepeatLabel, L"&Repeat minutes:");
  edit(kRepeat, ES_AUTOHSCROLL);
  note(kRepeatNote, L"Before DX Summit gets a station on a band again; 0 turns this off.");
  note(kRepeatProblem, L"");
  MakeControl(window_, L"BUTTON", L"Spot only &callsigns", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
              kCheckCallsign);
  MakeControl(window_, L"BUTTON", L"Spot only frequencies on an amateur &band",
              BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kCheckBands);
  note(kCheckCallsignNote,
       L"Off: a Callsign field that holds no callsign (TEST, CQ), or a frequency on no amateur "
       L"band, is spotted all the same, and its journal lines say so.");
  MakeControl(window_, L"BUTTON", L"Write the spot &journal",
              BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kJournal);
  note(kJournalNote,
       L"One line per spot and destination in Spotwright-spots.csv, beside Spotwright.ini; the "
       L"spot history shows earlier spots from it.");
  MakeControl(window_, L"BUTTON", L"Advanced: servers", BS_GROUPBOX | WS_GROUP, kServers);
  note(kServersNote, L"Each host or host:port (DX Summit: https:// too); blank: the usual.");
  label(kReportLabel, L"&PSK Reporter collector:");
  edit(kReport, ES_AUTOHSCROLL);
  note(kReportProblem, L"");
  label(kWebLabel, L"PSK Reporter &map page:");
  edit(kWeb, ES_AUTOHSCROLL);
  note(kWebProblem, L"");
  label(kDxSummitLabel, L"&DX Summit:");
  edit(kDxSummit, ES_AUTOHSCROLL);
  note(kDxSummitProblem, L"");
  label(kCommentLabel, L"Spot c&omment:");
  edit(kComment, ES_AUTOHSCROLL);
  note(kCommentNote, L"");
  note(kCommentProblem, L"");
  SendMessageW(GetDlgItem(window_, kComment), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(L"SSTV"));
  CreateClusterControls();
  MakeControl(window_, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
  MakeControl(window_, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
  for (const auto& [id, host] : kUsualHosts) {
    SendMessageW(GetDlgItem(window_, id), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(host));
  }
}

// The DX cluster's group: the node, the login call and the password, which is never shown (the
// field starts blank whatever is stored, and only what is typed there replaces it).
void SpottingSettingsDialog::CreateClusterControls() {
  MakeControl(window_, L"BUTTON", L"DX cluster", BS_GROUPBOX | WS_GROUP, kCluster);
  const auto labelled_edit = [this](int label, const wchar_t* caption, int id, DWORD style) {
    MakeControl(window_, L"STATIC", caption, SS_LEFT, label);
    MakeControl(window_, L"EDIT", L"", style | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, id,
                WS_EX_CLIENTEDGE);
  };
  labelled_edit(kNodeLabel, L"Node (&host:port):", kNode, 0);
  MakeControl(window_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kNodeProblem);
  labelled_edit(kLoginLabel, L"&Login call:", kLogin, ES_UPPERCASE);
  MakeControl(window_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kLoginProblem);
  labelled_edit(kPasswordLabel, L"Pass&word:", kPassword, ES_PASSWORD);
  MakeControl(window_, L"BUTTON", L"Forget the &stored password",
              BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kForgetPassword);
}

void SpottingSettingsDialog::Fill(const SpottingSettingsFields& fields) {
  const auto set = [this](int id, std::u16string_view text) {
    SetWindowTextW(GetDlgItem(window_, id), Wide(text).c_str());
  };
  set(kNever, fields.never_spot);
  set(kRepeat, fields.repeat_minutes);
  set(kComment, fields.comment);
  const auto tick = [this](int id, bool on) {
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
  };
  tick(kCheckCallsign, fields.check_callsign);
  tick(kCheckBands, fields.check_bands);
  tick(kJournal, fields.journal);
  set(kReport, fields.report_host);
  set(kWeb, fields.web_host);
  set(kDxSummit, fields.dx_summit_host);
  set(kNode, fields.cluster_node);
  set(kLogin, fields.cluster_login);
  stored_password_ = fields.cluster_password;
  EnableWindow(GetDlgItem(window_, kForgetPassword), stored_password_.empty() ? FALSE : TRUE);
}

SpottingSettingsFields SpottingSettingsDialog::Fields() const {
  const auto text = [this](int id) { return FromWide(ControlText(GetDlgItem(window_, id))); };
  SpottingSettingsFields fields;
  fields.never_spot = text(kNever);
  fields.repeat_minutes = text(kRepeat);
  fields.comment = text(kComment);
  const auto ticked = [this](int id) { return IsDlgButtonChecked(window_, id) == BST_CHECKED; };
  fields.check_callsign = ticked(kCheckCallsign);
  fields.check_bands = ticked(kCheckBands);
  fields.journal = ticked(kJournal);
  fields.report_host = text(kReport);
  fields.web_host = text(kWeb);
  fields.dx_summit_host = text(kDxSummit);
  fields.cluster_node = text(kNode);
  fields.cluster_login = text(kLogin);
  fields.cluster_password = ticked(kForgetPassword) ? u"" : stored_password_;
  return fields;
}

bool SpottingSettingsDialog::ShowProblems() {
  const SpottingSettingsFields fields = Fields();
  const std::vector<FieldProblem> problems = CheckSpottingSettingsFields(fields);
  bool changed = false;
  // The comment as a spot with the report 595 would carry it.
  // While the comment is wrong, the line that names why takes its place.
  const bool comment_wrong = std::any_of(problems.begin(), problems.end(), [](const auto& p) {
    return p.field == SettingsField::Comment;
  });
  const std::wstring preview = comment_wrong
                                   ? std::wstring()
                                   : L"Goes as \"" + Wide(CommentToSend(fields.comment, u"595")) +
                                         L"\" with the report 595.";
  HWND preview_line = GetDlgItem(window_, kCommentNote);
  if (ControlText(preview_line) != preview) {
    SetWindowTextW(preview_line, preview.c_str());
    changed = true;
  }
  for (const Field& field : kFields) {
    std::wstring text;
    for (const FieldProblem& problem : problems) {
      if (problem.field == field.field) text = Wide(problem.text);
    }
    HWND line = GetDlgItem(window_, field.problem);
    if (ControlText(line) != text) {
      SetWindowTextW(line, text.c_str());
      changed = true;
    }
  }
  if (changed) LayOut();
  return problems.empty();
}

void SpottingSettingsDialog::OnOk() {
  if (!ShowProblems()) {
    // To the first field that is not valid.
    for (const Field& field : kFields) {
      if (GetWindowTextLengthW(GetDlgItem(window_, field.problem)) != 0) {
        HWND edit = GetDlgItem(window_, field.edit);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        break;
      }
    }
    MessageBeep(MB_ICONWARNING);
    return;
  }
  SpottingSettingsFields fields = Fields();
  if (GetWindowTextLengthW(GetDlgItem(window_, kPassword)) != 0) {
    std::wstring typed = ControlText(GetDlgItem(window_, kPassword));
    const auto sealed = ProtectClusterPassword(FromWide(typed));
    SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
    if (!sealed) {
      boxes_.Error("Windows would not protect the cluster password; nothing was saved.");
      return;
    }
    fields.cluster_password = *sealed;
  }
  if (!save_(fields)) {
    boxes_.Error(
        "The settings could not be saved: Spotwright.ini beside the program can not be written.");
    return;
  }
  saved_ = true;
  done_ = true;
}

void SpottingSettingsDialog::UseDpi(UINT dpi) {
  dpi_ = dpi;
  GdiObject font = WindowFontForDpi(dpi);
  // The controls only borrow the font: they are given the new one while font_ still holds the old,
  // so none is left with a font that has gone.
  SetChildrenFont(window_, font.get());
  font_ = std::move(font);
  LayOut();
}

// The two columns side by side, OK and Cancel at the right below the longer; a line that names
// no problem takes no room. The window is sized to what it holds.
void SpottingSettingsDialog::LayOut() {
  if (!font_) return;
  const auto s = [this](int value) { return ScaleToDpi(value, dpi_); };
  const auto item = [this](int id) { return GetDlgItem(window_, id); };
  HGDIOBJ font = font_.get();
  const int margin = s(kMargin);
  const int column_width = s(kColumnWidth);
  const int line = MeasureText(window_, font, L"Xg").cy;
  const int row = line + s(7);

  const auto label_width = [&](int id) {
    std::wstring caption = ControlText(item(id));
    caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
    return static_cast<int>(MeasureText(item(id), font, caption).cx) + s(2);
  };
  // Lays out one column from `top` at `left`; returns its bottom.
  const auto lay_out_column = [&](std::span<const LayoutRow> rows, int left, int top) {
    int x = left;
    int width = column_width;
    int y = top;
    HWND group = nullptr;
    int group_top = 0;
    // The labels of the fields beside each other in one group line up.
    int labels = 0;
    for (const LayoutRow& entry : rows) {
      if (entry.kind == RowKind::Field) labels = std::max(labels, label_width(entry.label));
    }
    for (const LayoutRow& entry : rows) {
      HWND control = item(entry.control);
      switch (entry.kind) {
        case RowKind::Line: {
          if ((IsProblem(entry.control) || entry.control == kCommentNote) &&
              GetWindowTextLengthW(control) == 0) {
            ShowWindow(control, SW_HIDE);
            break;
          }
          const int height = MeasureText(control, font, ControlText(control), width).cy;
          PlaceControl(control, x, y, width, height);
          ShowWindow(control, SW_SHOWNA);
          y += height + s(kLineGap);
          break;
        }
        case RowKind::Field: {
          const int field_left = x + labels + s(kLabelGap);
          const int field_width = entry.size > 0 ? s(entry.size) : x + width - field_left;
          PlaceControl(item(entry.label), x, y + (row - line) / 2, labels, line);
          PlaceControl(control, field_left, y, field_width, row);
          y += row + s(kLineGap);
          break;
        }
        case RowKind::TallField: {
          const int height = entry.size * line + s(8);
          PlaceControl(control, x, y, width, height);
          y += height + s(kLineGap);
          break;
        }
        case RowKind::Switch:
          PlaceControl(control, x, y, CheckBoxWidth(control, font, dpi_), row);
          y += row + s(kLineGap);
          break;
        case RowKind::GroupStart:
          group = control;
          group_top = y;
          x = left + s(kGroupPadding);
          width = column_width - 2 * s(kGroupPadding);
          y += line + s(kLineGap);
          break;
        case RowKind::GroupEnd:
          y += s(kGroupPadding);
          PlaceControl(group, left, group_top, column_width, y - group_top);
          x = left;
          width = column_width;
          y += s(kSectionGap);
          break;
        case RowKind::Gap: y += s(kSectionGap); break;
      }
    }
    return y;
  };
  const int left_bottom = lay_out_column(kLeftColumn, margin, margin);
  const int right_left = margin + column_width + s(kColumnGap);
  const int right_bottom = lay_out_column(kRightColumn, right_left, margin);
  const int content_right = right_left + column_width;
  int y = std::max(left_bottom, right_bottom) + s(kSectionGap) - s(kLineGap);

  // OK and Cancel at the right.
  const int button_height = line + s(12);
  const int button_width = std::max(ButtonWidth(item(IDOK), font, dpi_, kLeastButtonWidth),
                                    ButtonWidth(item(IDCANCEL), font, dpi_, kLeastButtonWidth));
  PlaceControl(item(IDCANCEL), content_right - button_width, y, button_width, button_height);
  PlaceControl(item(IDOK), content_right - 2 * button_width - s(6), y, button_width, button_height);
  y += button_height + margin;

  RECT frame = {0, 0, content_right + margin, y};
  AdjustFrameForDpi(&frame, kStyle, kExStyle, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

}  // namespace spotwright
