/*
 * Opens the spot history and the settings dialog from the system menu, the keyboard and a double
 * click on the mark, and supplies the work behind their buttons. Start loads the journal's tail
 * and then follows the ledger, so the history is complete before its window first opens. The
 * history window is made once and kept, while the dialog lives on OpenSettings' stack and
 * settings_ points to it only while it runs. While the dialog is open, requests for either window
 * bring it forward; after CloseAll nothing opens any more.
 */
#include "windows/spot_windows_win.h"

#include <utility>

#include "common/wide_text_win.h"
#include "history/spot_again.h"
#include "journal/journal_tail.h"
#include "journal/journal_tail_win.h"
#include "spots/spotting_settings_fields.h"
#include "windows/guarded.h"

namespace spotwright {

namespace {

// AltGr arrives as Ctrl and Alt together, so Alt must be up or typing a character with AltGr could
// trigger a shortcut.
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0; }

bool FileIsMissing(const std::u16string& path) {
  if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  // Any other error, such as access denied, means the file may well be there, and Start then tells
  // that it could not be read.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

SpotWindows::SpotWindows(HINSTANCE instance, HWND main, MessageBoxes& boxes, Parts parts)
    : instance_(instance), main_(main), boxes_(boxes), parts_(std::move(parts)) {}

void SpotWindows::Start(bool journal_on) {
  SpotHistory& history = parts_.history;
  const std::u16string& path = parts_.journal_path;
  if (!journal_on) {
    history.SetNotice(
        u"The journal was switched off when Spotwright started: only this session's spots are "
        u"shown.");
  } else if (const auto tail = ReadFileTail(path, kHistoryTailBytes)) {
    // A tail that starts inside the file can begin in the middle of a row; from_start lets the
    // parser tell the two cases apart.
    history.TakeJournal(ParseJournalTail(tail->bytes, tail->from_start));
  } else if (!FileIsMissing(path)) {
    history.SetNotice(std::u16string(kJournalFileName) +
                      u" could not be read: only this session's spots are shown.");
  }
  // Set after the journal is read, so this session's changes come on top of the older rows. The
  // history takes every change, even while no window exists to refresh.
  parts_.spotting.route().ledger.SetObserver([this](const LedgerChange& change) {
    parts_.history.Take(change);
    if (history_) history_->Refresh();
  });

  // FALSE gives the window's own copy of the system menu, which may be changed.
  const HMENU menu = GetSystemMenu(main_, FALSE);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // The text after the tab is only displayed; PreTranslateUnguarded handles the keys themselves.
  AppendMenuW(menu, MF_STRING, kHistoryCommand, L"Spot &history...\tCtrl+H");
  AppendMenuW(menu, MF_STRING, kSettingsCommand, L"Spotting se&ttings...\tCtrl+,");
  parts_.layout.SetPanelDoubleClick([this](POINT at) {
    if (parts_.outcome_view.IsOnMark(at)) OpenHistory();
  });
}

bool SpotWindows::OnSysCommand(WPARAM command) {
  // Windows uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off: 0x0123
  // compares as 0x0120. The command ids must therefore have these bits zero.
  switch (command & 0xFFF0) {
    case kHistoryCommand: OpenHistory(); return true;
    case kSettingsCommand: OpenSettings(); return true;
    default: return false;
  }
}

bool SpotWindows::PreTranslate(MSG& message) {
  // Only keys take another way than the usual dispatch.
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  // Outside any window procedure: what the keys' work throws goes to the box here.
  bool taken = false;
  // If the work throws, `taken` stays false and the message goes on to the usual dispatch.
  RunGuarded([&] { taken = PreTranslateUnguarded(message); },
             [this](const std::string& text) { boxes_.Error(text); });
  return taken;
}

bool SpotWindows::PreTranslateUnguarded(MSG& message) {
  // The open windows see the key first, the dialog before the history, so that their own keys win
  // over the main window's shortcuts.
  if (settings_ != nullptr && settings_->PreTranslate(message)) return true;
  if (history_ && history_->PreTranslate(message)) return true;
  if (message.message != WM_KEYDOWN || !ControlDown()) return false;
  // The shortcuts count only when the key was meant for the main window or a control in it.
  if (message.hwnd != main_ && !IsChild(main_, message.hwnd)) return false;
  switch (message.wParam) {
    case 'H': OpenHistory(); return true;
    case VK_OEM_COMMA: OpenSettings(); return true;
    default: return false;
  }
}

// A minimised main window comes back first: the windows it owns show only with it.
void SpotWindows::BeforeOpening() {
  if (IsIconic(main_)) ShowWindow(main_, SW_RESTORE);
}

void SpotWindows::OpenHistory() {
  if (closing_) return;
  if (settings_ != nullptr) {
    settings_->BringForward();
    return;
  }
  BeforeOpening();
  // Made on first use and then reused; the saved layout is read again at each opening.
  if (!history_) {
    HistoryWindow::Actions actions;
    actions.spot_again = [this](const HistoryLine& line, HWND over) { SpotAgain(line, over); };
    actions.open_journal_folder = [this] { OpenJournalFolder(); };
    actions.keep_layout = [this](const HistoryLayout& layout) { KeepLayout(layout); };
    history_ = std::make_unique<HistoryWindow>(instance_, main_, boxes_, parts_.history,
                                               std::move(actions));
  }
  history_->Open(ReadHistoryLayout(parts_.profile));
}

void SpotWindows::OpenSettings() {
  if (closing_) return;
  if (settings_ != nullptr) {
    settings_->BringForward();
    return;
  }
  BeforeOpening();
  // The file as it is now: keys edited by hand meanwhile are shown, and kept.
  const SpottingSettingsFields shown = ReadSpottingSettingsFields(parts_.profile);
  // The save gets both the fields as first shown and as edited, so it can tell which ones the
  // operator changed. The references stay good because the dialog does not outlive this function.
  SpottingSettingsDialog dialog(instance_, main_, boxes_,
                                [&](const SpottingSettingsFields& edited) {
                                  return SaveSpottingSettingsFields(parts_.profile, shown, edited);
                                });
  // Run takes messages until the dialog ends, so the menu and the keys can call in again
  // meanwhile; this pointer is how they find the open dialog.
  settings_ = &dialog;
  bool saved = false;
  try {
    saved = dialog.Run(shown);
  } catch (...) {
    // Cleared on this path too, or PreTranslate and CloseAll would reach a dialog that no longer
    // exists.
    settings_ = nullptr;
    throw;
  }
  settings_ = nullptr;
  // CloseAll may have run while the dialog was open; the settings are not applied to a program
  // that is closing.
  if (saved && !closing_) parts_.settings_saved();
}

void SpotWindows::CloseAll() {
  // Set first, so that nothing set off by the closing below can open a window again.
  closing_ = true;
  // The dialog is only told to give up: it belongs to OpenSettings' frame, which still has to
  // return from Run.
  if (settings_ != nullptr) settings_->Abandon();
  if (history_) history_->Close();
}

// The callsign, locator and checks are read at this moment, so the plan follows the form as it is
// now and not as it was when the line was made.
void SpotWindows::SpotAgain(const HistoryLine& line, HWND over) {
  const SpotRoute& route = parts_.spotting.route();
  const SpotAgainPlan plan = PlanSpotAgain(line, route.form.EditText(Edit::MyCall),
                                           route.form.EditText(Edit::MyGrid), route.checks);
  switch (plan.step) {
    case SpotAgainPlan::Step::Refuse: boxes_.Warning(plan.text, over); return;
    case SpotAgainPlan::Step::Ask:
      if (!boxes_.Ask(plan.text, over)) return;
      break;
    case SpotAgainPlan::Step::Send: break;
  }
  parts_.spotting.SpotAgain(plan.spot, plan.destination);
}

void SpotWindows::OpenJournalFolder() {
  const std::u16string& path = parts_.journal_path;
  if (parts_.desktop.FileExists(path)) {
    // Explorer opens the folder with the file selected; the quotes keep a path with spaces in one
    // piece.
    parts_.desktop.ShellExecuteOpen(u"explorer.exe", u"/select,\"" + path + u"\"", u"");
    return;
  }
  // Without the file its folder is opened: "C:\Ham\a.csv" gives "C:\Ham\", and a bare file name
  // gives the current directory.
  const std::size_t slash = path.find_last_of(u"\\/");
  parts_.desktop.ShellExecuteOpen(slash == std::u16string::npos ? u"." : path.substr(0, slash + 1),
                                  u"", u"");
}

void SpotWindows::KeepLayout(const HistoryLayout& layout) {
  if (!WriteHistoryLayout(parts_.profile, layout)) {
    boxes_.Error(
        "The spot history's size and place could not be saved: Spotwright.ini beside the "
        "program can not be written.");
  }
}

}  // namespace spotwright
