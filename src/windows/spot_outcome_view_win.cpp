/*
 * Tells the operator how the last spots fared through a painted mark and tooltips on existing
 * controls. The constructor registers the tools; later calls only change their texts, so a control
 * needs its tool before SetTip has any effect. Show builds the texts from the ledger and stores
 * the count's tip and the mark that applies when no countdown runs, and ShowCountdown stores the
 * waiting spot. Both end in ShowMarkAndCountTip, which merges the two and invalidates the panel
 * when the mark changes; the panel's next paint then calls PaintMark.
 */
#include "windows/spot_outcome_view_win.h"

#include <commctrl.h>

#include <string>

#include "common/handles_win.h"
#include "common/utf8.h"
#include "windows/form_layout.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

// The tooltip control takes this delay from the low word of the message's lParam as a signed
// value, so it must not go above 32767.
constexpr int kTipShownMs = 30000;
// Measured in label heights so that the tip grows with the form's font: a label 13 pixels high
// gives tips up to 390 pixels wide.
constexpr int kTipWidthInLabelHeights = 30;

int IdOf(ControlId id) { return static_cast<int>(id); }

std::u16string CaptionOf(ControlId id) {
  for (const ControlSpec& spec : kFormControls) {
    if (spec.id == id) return std::u16string(spec.caption);
  }
  return {};
}

// While journal rows wait for their file, the mark says so instead of telling the last spot; while
// a spot waits for a frequency that is a number, that comes first.
constexpr std::u16string_view kJournalMark = u"CSV!";
// As wide as the marks get, along with skip and CSV!; a longer one needs more room in MarkArea.
constexpr std::u16string_view kFrequencyMark = u"Freq?";

// Nothing leaves the switch and gives an empty mark, for which PaintMark draws nothing. Without a
// default case, a compiler that checks enum switches can point out a new Glance value.
std::u16string_view MarkText(Glance glance) {
  switch (glance) {
    case Glance::Waiting: return u"...";
    case Glance::AllTaken: return u"OK";
    case Glance::NotTaken: return u"!";
    case Glance::Skipped: return u"skip";
    case Glance::Nothing: break;
  }
  return u"";
}

// Each line quotes the mark that MarkText gives for the same value, so the two switches must
// change together.
std::u16string_view GlanceLine(Glance glance) {
  switch (glance) {
    case Glance::Waiting: return u"Last spot: waiting for an answer (mark ...).";
    case Glance::AllTaken: return u"Last spot: taken by every ticked destination (mark OK).";
    case Glance::NotTaken:
      return u"Last spot: not taken by every ticked destination (mark !). The check boxes' "
             u"tips tell what happened.";
    case Glance::Skipped:
      return u"Last spot: skipped on purpose by a ticked destination (mark skip). The check "
             u"boxes' tips tell why.";
    case Glance::Nothing: break;
  }
  return u"Last spot: none went to a ticked destination yet (no mark).";
}

// Ends with a line break because Show appends the waiting lines and the last spot's line directly
// to it.
constexpr std::u16string_view kCountTip =
    u"Spots: the number of spots made since Spotwright started. A spot counts when it goes "
    u"out, whatever the destinations then make of it, and also when no destination is ticked.\r\n"
    u"The mark before \"Spots:\" tells about the last spot: OK taken by every ticked "
    u"destination, ... waiting for an answer, ! not taken by one of them, skip not sent to one "
    u"of them on purpose (not a callsign, your own call, no amateur band, a repeat); CSV! "
    u"journal rows waiting for Spotwright-spots.csv.\r\n";

}  // namespace

SpotOutcomeView::SpotOutcomeView(HINSTANCE instance, HWND window, FormLayout& layout)
    : layout_(layout), panel_(layout.panel()) {
  // The painter holds `this`, so the destructor has to take it off again. A paint before the first
  // Show finds an empty mark and draws nothing.
  layout_.SetPanelPainter([this](HDC dc) { PaintMark(dc); });
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
  if (tooltip_ == nullptr) return;  // no tips, the rest works
  RECT label = {};
  GetWindowRect(ControlOf(IdOf(ControlId::Label6)), &label);
  // Setting a maximum width also makes the control break lines at \r\n, which the tips rely on.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0,
               (label.bottom - label.top) * kTipWidthInLabelHeights);
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipShownMs);
  for (ControlId id : {ControlId::Label6, ControlId::lbSpots}) {
    // Labels let the mouse through to the panel unless they notify.
    HWND control = ControlOf(IdOf(id));
    SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);
  }
  for (ControlId id :
       {ControlId::cbPSKReporter, ControlId::cbDXSummit, ControlId::Label6, ControlId::lbSpots}) {
    // The captions are placeholders until the first Show replaces them.
    AddTool(ControlOf(IdOf(id)), CaptionOf(id));
  }
}

SpotOutcomeView::~SpotOutcomeView() {
  layout_.SetPanelPainter({});
  // The tooltip is owned by the window and goes with it if that is destroyed first; IsWindow is
  // false then, and also when the tooltip was never made.
  if (IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

void SpotOutcomeView::Show(const SpotLedger& ledger,
                           const std::optional<std::u16string>& stuck_frequency, bool cluster_on) {
  // A spot waiting for a frequency, then rows waiting for the journal's file, are told first, on
  // every tip that tells of outcomes.
  const std::optional<std::u16string> journal = ledger.journal().WaitingText();
  // Each line put here ends with a line break, so the text can be empty and the tips still join up
  // correctly.
  std::u16string journal_line = journal ? *journal + u" (mark CSV!)\r\n" : u"";
  if (stuck_frequency) {
    journal_line = u"The next spot waits for a frequency: the Freq field reads \"" +
                   *stuck_frequency + u"\", which is no number (mark Freq?).\r\n" + journal_line;
  }
  // Starts with a blank line to stand apart from the summary before it, and is empty with the node
  // off, so the count's tip can append it unconditionally.
  const std::u16string cluster_line =
      cluster_on
          ? u"\r\n\r\nDX cluster node\r\n" + ledger.DestinationSummary(Destination::DxCluster)
          : u"";
  for (const auto& [id, destination] :
       {std::pair{ControlId::cbPSKReporter, Destination::PskReporter},
        std::pair{ControlId::cbDXSummit, Destination::DxSummit}}) {
    std::u16string tip =
        CaptionOf(id) + u"\r\n" + journal_line + ledger.DestinationSummary(destination);
    // The node is a destination beside DX Summit, with no box of its own: its line follows.
    if (cluster_on && destination == Destination::DxSummit) tip += cluster_line;
    SetTip(ControlOf(IdOf(id)), tip);
  }
  const Glance glance = ledger.LastSpotGlance();
  count_tip_ =
      std::u16string(kCountTip) + journal_line + std::u16string(GlanceLine(glance)) + cluster_line;
  // The same order as in the tips: with a Freq field of "14.x" and journal rows waiting, the mark
  // is Freq? and CSV! shows only once the frequency is settled.
  mark_below_ = std::u16string(stuck_frequency ? kFrequencyMark
                               : journal       ? kJournalMark
                                               : MarkText(glance));
  ShowMarkAndCountTip();
}

void SpotOutcomeView::ShowCountdown(const std::optional<WaitingSpot>& waiting) {
  // Callers may repeat the same value freely. Show needs no call here either, as it merges the
  // stored countdown itself.
  if (waiting == countdown_) return;
  countdown_ = waiting;
  ShowMarkAndCountTip();
}

// A waiting spot comes first: the mark counts its seconds down, and its line heads the tip.
void SpotOutcomeView::ShowMarkAndCountTip() {
  const std::u16string tip = countdown_ ? countdown_->line + u"\r\n" + count_tip_ : count_tip_;
  SetTip(ControlOf(IdOf(ControlId::Label6)), tip);
  SetTip(ControlOf(IdOf(ControlId::lbSpots)), tip);
  std::u16string mark = mark_below_;
  // A spot that waits for a frequency has no seconds and leaves the mark below in place; 12
  // seconds left gives "12 s".
  if (countdown_ && countdown_->seconds) {
    const std::string seconds = std::to_string(*countdown_->seconds);
    mark = std::u16string(seconds.begin(), seconds.end()) + u" s";
  }
  if (mark != mark_) {
    mark_ = mark;
    const RECT area = MarkArea();
    // The background is erased as well, because PaintMark draws transparently and the old mark
    // would show through.
    InvalidateRect(panel_, &area, TRUE);
  }
}

// The field has a tool only while it has a problem, so the old one goes first in either case. Not
// for the callsign field: PollingChanged tracks that tool in callsign_tip_, which would no longer
// match.
void SpotOutcomeView::ShowFieldProblem(ControlId field, const std::optional<std::string>& problem) {
  HWND control = ControlOf(IdOf(field));
  RemoveTool(control);
  if (problem) AddTool(control, FromUtf8(*problem));
}

void SpotOutcomeView::StartChecked(bool polling) {
  start_checked_ = true;
  PollingChanged(polling);
}

void SpotOutcomeView::PollingChanged(bool polling) {
  // Before the start-up has ended, a poll that is not running yet says nothing about MMSSTV.
  if (!start_checked_) return;
  HWND callsign = ControlOf(IdOf(ControlId::edCallsign));
  if (!polling && !callsign_tip_) {
    AddTool(callsign, kNotPollingTip);
    callsign_tip_ = true;
  } else if (polling && callsign_tip_) {
    RemoveTool(callsign);
    callsign_tip_ = false;
  }
}

// Sends the tooltip control `message` about the tool of `control` (a tool of the panel), with
// `text` as its tip where one is given.
void SpotOutcomeView::ToolMessage(UINT message, HWND control, UINT flags,
                                  std::optional<std::u16string_view> text) {
  if (tooltip_ == nullptr) return;
  std::wstring wide = text ? Wide(*text) : std::wstring();
  TTTOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = flags;
  tool.hwnd = panel_;
  // The control finds a tool by `hwnd` and `uId` together, so adding, changing and removing must
  // fill in the same pair.
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  // Points into `wide`, which outlives the synchronous SendMessageW below.
  if (text) tool.lpszText = wide.data();
  SendMessageW(tooltip_, message, 0, reinterpret_cast<LPARAM>(&tool));
}

void SpotOutcomeView::AddTool(HWND control, std::u16string_view text) {
  // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so the message loop
  // need not relay them.
  ToolMessage(TTM_ADDTOOLW, control, TTF_IDISHWND | TTF_SUBCLASS, text);
}

void SpotOutcomeView::RemoveTool(HWND control) {
  ToolMessage(TTM_DELTOOLW, control, 0, std::nullopt);
}

void SpotOutcomeView::SetTip(HWND control, std::u16string_view text) {
  ToolMessage(TTM_UPDATETIPTEXTW, control, 0, text);
}

// Left of "Spots:", in the free room under the check boxes, as high as the label.
RECT SpotOutcomeView::MarkArea() const {
  RECT label = {};
  GetWindowRect(ControlOf(IdOf(ControlId::Label6)), &label);
  // From screen to panel coordinates, both corners at once.
  MapWindowPoints(nullptr, panel_, reinterpret_cast<POINT*>(&label), 2);
  const int height = label.bottom - label.top;
  RECT area = label;
  // A label 13 pixels high at left 100 gives right 96 and left 44; at left 50 the area would start
  // at -6 and is cut to 0.
  area.right = label.left - height / 3;
  area.left = area.right - 4 * height;  // room for the widest marks, Freq?, skip and CSV!
  if (area.left < 0) area.left = 0;
  return area;
}

void SpotOutcomeView::PaintMark(HDC dc) const {
  const std::wstring text = Wide(mark_);
  if (text.empty()) return;
  RECT area = MarkArea();
  const HWND label = ControlOf(IdOf(ControlId::Label6));
  const ScopedSelection font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Aligned right, a short mark stays next to the label; text wider than the area is clipped.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace spotwright
