/*
 * Turns a command's name and text arguments into one JSON value and an exit code, to look at and
 * drive other programs' windows and processes from tests. RunCommand finds the name in a static
 * table, checks the number of arguments and calls the entry's function, which may then index its
 * arguments freely. Most entries that act on a window go through WithWindow, and the replies are
 * built by Ok and Error. The holding of files and mutexes is left to helpers, so a hold and its
 * release have to reach the same running process.
 */
#include "wintool/commands_win.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "common/wide_text_win.h"
#include "wintool/held_files_win.h"
#include "wintool/held_mutexes_win.h"
#include "wintool/json_text.h"
#include "wintool/keys_win.h"
#include "wintool/layout_messages_win.h"
#include "wintool/list_view_query_win.h"
#include "wintool/message_boxes_win.h"
#include "wintool/own_windows_win.h"
#include "wintool/processes_win.h"
#include "wintool/tool_bar_query_win.h"
#include "wintool/tooltip_query_win.h"
#include "wintool/trusted_certificates_win.h"
#include "wintool/window_events_win.h"
#include "wintool/window_access_win.h"
#include "wintool/window_finder_win.h"
#include "wintool/window_path.h"
#include "wintool/window_report_win.h"

namespace spotwright::wintool {
namespace {

using Arguments = std::vector<std::wstring>;

// The text must already be JSON, since it goes out as it is; plain text has to pass through
// JsonString first.
Outcome Ok(std::string json) { return {exit_code::kOk, std::move(json)}; }

// The message goes into an object under "error", quoted by AddText, so window names and paths from
// the arguments may stand in it.
Outcome Error(int code, std::wstring_view message) {
  return {code, JsonObject().AddText("error", message).Text()};
}

// The handle as a decimal number, which a later command accepts as its window argument; a null
// handle becomes 0.
std::string Handle(HWND window) { return std::to_string(reinterpret_cast<UINT_PTR>(window)); }

// Messages that may be given by name to "post" and "send".
std::optional<UINT> MessageNumber(const std::wstring& text) {
  // "HANG" is a message private to the programs under test, WM_APP + 1, that is 0x8001.
  static const std::map<std::wstring, UINT> kNames = {
      {L"WM_SETTEXT", WM_SETTEXT},
      {L"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH},
      {L"WM_CLOSE", WM_CLOSE},
      {L"WM_COMMAND", WM_COMMAND},
      {L"WM_LBUTTONDOWN", WM_LBUTTONDOWN},
      {L"WM_LBUTTONUP", WM_LBUTTONUP},
      {L"WM_KEYDOWN", WM_KEYDOWN},
      {L"WM_KEYUP", WM_KEYUP},
      {L"WM_CHAR", WM_CHAR},
      {L"BM_CLICK", BM_CLICK},
      {L"BM_GETCHECK", BM_GETCHECK},
      {L"BM_SETCHECK", BM_SETCHECK},
      {L"TB_BUTTONCOUNT", TB_BUTTONCOUNT},
      {L"WM_USER", WM_USER},
      {L"WM_APP", WM_APP},
      {L"HANG", WM_APP + 1},
  };
  // Names go first and must match exactly, upper case included; anything else has to be a number
  // from 0 to 0xFFFF. "WM_CLOSE" and "16" both give 16, while "65536" gives nothing.
  const auto named = kNames.find(text);
  if (named != kNames.end()) return named->second;
  const auto number = ParseNumber(text);
  if (!number || *number < 0 || *number > 0xFFFF) return std::nullopt;
  return static_cast<UINT>(*number);
}

// Runs `body` with the window the argument names, or reports that there is none.
Outcome WithWindow(const std::wstring& argument, const std::function<Outcome(HWND)>& body) {
  // The window is looked up anew for each command, so a path finds the present window even if the
  // program has made it again since the last call.
  HWND window = ResolveWindow(argument);
  if (window == nullptr) return Error(exit_code::kNoWindow, L"no window " + argument);
  return body(window);
}

Outcome GetText(HWND window) {
  // No value means that the window gave no answer; an empty text is a normal result and is printed
  // as an empty JSON string.
  const auto text = TextOf(window);
  if (!text) return Error(exit_code::kFailed, L"the window did not answer WM_GETTEXT");
  return Ok(JsonString(*text));
}

Outcome SetText(HWND window, const std::wstring& text) {
  // Two kinds of failure are kept apart: no answer ends in an error, while a window that answers 0
  // has refused the text and gives false with exit code 0.
  const auto result = SendTimed(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (!result) return Error(exit_code::kFailed, L"the window did not answer WM_SETTEXT");
  return Ok(JsonBool(*result != 0));
}

// Expects the window in a[1], the message in a[2] and its two parameters in a[3] and a[4]. All of
// them are checked before the window is looked up, so a bad number is a usage error even when the
// window does not exist.
Outcome PostOrSend(const Arguments& a, bool send) {
  const auto message = MessageNumber(a[2]);
  const auto wparam = ParseNumber(a[3]);
  const auto lparam = ParseNumber(a[4]);
  if (!message || !wparam || !lparam) return Error(exit_code::kUsage, L"bad message or parameter");
  // Only "send" can have a sixth element here, the time limit; the table allows "post" no more
  // than four arguments.
  const auto timeout =
      a.size() > 5 ? ParseNumber(a[5]) : std::optional<long long>(kDefaultSendTimeoutMs);
  if (!timeout || *timeout < 0) return Error(exit_code::kUsage, L"bad timeout");
  return WithWindow(a[1], [&](HWND window) {
    // The casts keep the bits of a negative number: -1 becomes a WPARAM with every bit set.
    const auto w = static_cast<WPARAM>(*wparam);
    const auto l = static_cast<LPARAM>(*lparam);
    // True here says only that the message was queued, not that the window has handled it.
    if (!send) return Ok(JsonBool(PostMessageW(window, *message, w, l) != FALSE));
    const auto result = SendTimed(window, *message, w, l, static_cast<UINT>(*timeout));
    if (!result) {
      // GetLastError has to be read before any other Windows call, or the number would no longer
      // belong to the send.
      return Error(exit_code::kFailed, L"the window did not answer in time (error " +
                                           std::to_wstring(GetLastError()) + L")");
    }
    return Ok(std::to_string(static_cast<long long>(*result)));
  });
}

// Accepts 0 to 3600000 inclusive, so a wait lasts an hour at most.
std::optional<DWORD> Milliseconds(const std::wstring& text) {
  const auto value = ParseNumber(text);
  if (!value || *value < 0 || *value > 3600000) return std::nullopt;
  return static_cast<DWORD>(*value);
}

Outcome WaitWindow(const Arguments& a) {
  const auto timeout = Milliseconds(a[2]);
  if (!timeout) return Error(exit_code::kUsage, L"bad timeout");
  HWND window = nullptr;
  // The condition stores what it finds, so the handle that ended the wait is the one printed, with
  // no second lookup that could find something else.
  WaitForWindows([&] { return (window = ResolveWindow(a[1])) != nullptr; }, *timeout);
  // Running out of time is not an error: the answer is then 0 with exit code 0, and the caller
  // must look at the value.
  return Ok(Handle(window));
}

Outcome WaitGone(const Arguments& a) {
  const auto timeout = Milliseconds(a[2]);
  if (!timeout) return Error(exit_code::kUsage, L"bad timeout");
  // A window that was never there counts as gone, so this answers at once if it is called before
  // the window has appeared.
  return Ok(JsonBool(WaitForWindows([&] { return ResolveWindow(a[1]) == nullptr; }, *timeout)));
}

Outcome WaitMessageBox(const Arguments& a) {
  const auto timeout = Milliseconds(a[2]);
  if (!timeout) return Error(exit_code::kUsage, L"bad timeout");
  HWND dialog = nullptr;
  WaitForWindows([&] { return (dialog = FindDialog(a[1])) != nullptr; }, *timeout);
  // When no box turns up in time the answer is an object whose hwnd is 0, the same as "messagebox"
  // gives, so callers can read hwnd in both cases.
  return Ok(dialog != nullptr ? DescribeDialog(dialog) : R"({"hwnd":0})");
}

Outcome ListWindows(const Arguments& a) {
  JsonArray list;
  for (HWND window : TopLevelWindows()) {
    const std::wstring window_class = ClassNameOf(window);
    // The optional class filter comes before the text is asked for, so windows of other classes
    // are not questioned.
    if (a.size() > 1 && !SameClassName(window_class, a[1])) continue;
    // Stays 0 if the window has gone since the list was taken.
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    // Add takes finished JSON or a number, AddText quotes plain text. A window that does not give
    // its text is still listed, with an empty one, so that one hung program does not spoil the
    // whole list.
    list.Add(JsonObject()
                 .Add("hwnd", Handle(window))
                 .AddText("class", window_class)
                 .Add("text", JsonString(TextOf(window, 1000).value_or(L"")))
                 .Add("visible", JsonBool(IsWindowVisible(window) != FALSE))
                 .Add("pid", static_cast<std::int64_t>(process_id))
                 .Text());
  }
  return Ok(list.Text());
}

Outcome ListProcessesCommand(const Arguments&) {
  JsonArray list;
  for (const ProcessEntry& process : ListProcesses()) {
    list.Add(JsonObject()
                 .Add("pid", static_cast<std::int64_t>(process.id))
                 .Add("ppid", static_cast<std::int64_t>(process.parent_id))
                 .AddText("exe", process.exe_name)
                 .Text());
  }
  return Ok(list.Text());
}

// Process 0 is refused along with negative numbers and anything that does not fit a DWORD.
std::optional<DWORD> ProcessId(const std::wstring& text) {
  const auto value = ParseNumber(text);
  if (!value || *value <= 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<DWORD>(*value);
}

Outcome KillImage(const Arguments& a) {
  JsonArray killed;
  for (DWORD id : ProcessesNamed(a[1])) {
    // Its own process is passed over, since ending it would stop the command before it could
    // answer. Only the processes that KillProcess reports as ended are listed, so an empty array
    // can mean that none ran or that none could be ended.
    if (id != GetCurrentProcessId() && KillProcess(id)) killed.Add(std::to_string(id));
  }
  return Ok(killed.Text());
}

// The clipboard's Unicode text as JSON, null when it holds none.
std::string ClipboardText() {
  // A clipboard that another program holds open gives null too, so the caller cannot tell this
  // from a clipboard without text.
  if (!OpenClipboard(nullptr)) return "null";
  std::string text = "null";
  // The clipboard owns this handle: it is unlocked but not freed, and has to be read before
  // CloseClipboard.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = JsonString(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The limits leave out the command's own name, though the function gets it as a[0]; its first real
// argument is a[1].
struct Command {
  std::size_t min_arguments;  // after the name
  std::size_t max_arguments;
  std::function<Outcome(const Arguments&)> run;
};

// Built on the first call and then shared. RunCommand compares an iterator from one call with
// end() from another, which holds only because both calls return the same map.
const std::map<std::wstring, Command>& Commands() {
  static const std::map<std::wstring, Command> kCommands = {
      {L"find",
       {1, 2,
        [](const Arguments& a) {
          // Without a title the null pointer lets any title match. Unlike the commands that use
          // WithWindow, a window not found is a normal answer here: 0 with exit code 0.
          return Ok(Handle(FindWindowW(a[1].c_str(), a.size() > 2 ? a[2].c_str() : nullptr)));
        }}},
      {L"windows", {0, 1, ListWindows}},
      {L"tree",
       {1, 1,
        [](const Arguments& a) {
          // "tree" and "info" differ only in the flag they pass to DescribeWindow.
          return WithWindow(a[1], [](HWND w) { return Ok(DescribeWindow(w, true)); });
        }}},
      {L"info",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) { return Ok(DescribeWindow(w, false)); });
        }}},
      {L"gettext", {1, 1, [](const Arguments& a) { return WithWindow(a[1], GetText); }}},
      {L"settext",
       {2, 2,
        [](const Arguments& a) {
          return WithWindow(a[1], [&](HWND w) { return SetText(w, a[2]); });
        }}},
      {L"gettext-path",
       {2, 2, [](const Arguments& a) { return WithWindow(a[1] + L"/" + a[2], GetText); }}},
      {L"settext-path",
       {3, 3,
        [](const Arguments& a) {
          // The two parts are joined into one window path: "TMmsstv" and "TGroupBox:Log/TEdit#5"
          // become "TMmsstv/TGroupBox:Log/TEdit#5".
          return WithWindow(a[1] + L"/" + a[2], [&](HWND w) { return SetText(w, a[3]); });
        }}},
      {L"close",
       {1, 1,
        [](const Arguments& a) {
          // Posted, so the answer comes before the window has closed, and it may still refuse; use
          // "wait-gone" to learn when it has gone.
          return WithWindow(
              a[1], [](HWND w) { return Ok(JsonBool(PostMessageW(w, WM_CLOSE, 0, 0) != FALSE)); });
        }}},
      {L"post", {4, 4, [](const Arguments& a) { return PostOrSend(a, false); }}},
      {L"send", {4, 5, [](const Arguments& a) { return PostOrSend(a, true); }}},
      {L"click",
       {1, 1,
        [](const Arguments& a) {
          // Posted because a click may open a modal box: a sent click would not return until that
          // box was closed.
          return WithWindow(
              a[1], [](HWND w) { return Ok(JsonBool(PostMessageW(w, BM_CLICK, 0, 0) != FALSE)); });
        }}},
      {L"check-state",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            const auto state = SendTimed(w, BM_GETCHECK, 0, 0);
            if (!state) return Error(exit_code::kFailed, L"the window did not answer BM_GETCHECK");
            // The number is the button's own state: 0 unchecked, 1 checked, 2 indeterminate.
            return Ok(std::to_string(static_cast<long long>(*state)));
          });
        }}},
      {L"visible",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) { return Ok(JsonBool(IsWindowVisible(w) != FALSE)); });
        }}},
      {L"hover",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            RECT rect{};
            GetWindowRect(w, &rect);
            // Both calls use screen coordinates. A window from (100, 50) to (400, 90) puts the
            // pointer at (250, 70).
            const BOOL moved =
                SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            return Ok(JsonBool(moved != FALSE));
          });
        }}},
      {L"item-rect",
       {2, 2,
        [](const Arguments& a) {
          // The index is checked ahead of the window, so a bad one gives the usage exit code even
          // if the tool bar is missing.
          const auto index = ParseNumber(a[2]);
          if (!index || *index < 0 || *index > 0xFFFF)
            return Error(exit_code::kUsage, L"bad index");
          return WithWindow(a[1], [&](HWND w) {
            // The queries into another process share one form of answer: an empty string when the
            // process could not be reached, "timeout" when the control did not reply, and
            // otherwise JSON that is passed on as it is.
            const std::string answer = QueryToolBarItemRect(w, static_cast<int>(*index));
            if (answer.empty())
              return Error(exit_code::kFailed, L"cannot reach the tool bar's process");
            if (answer == "timeout")
              return Error(exit_code::kFailed, L"the tool bar did not answer");
            return Ok(answer);
          });
        }}},
      {L"tooltip",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            // A flag apart from the text keeps failure and absence distinct: a window without a
            // tip gives null and exit code 0.
            bool failed = false;
            const auto text = QueryToolTipText(w, failed);
            if (failed)
              return Error(exit_code::kFailed, L"cannot read the tooltips of its process");
            return Ok(text ? JsonString(*text) : "null");
          });
        }}},
      {L"listview",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            const std::string answer = QueryListView(w);
            if (answer.empty())
              return Error(exit_code::kFailed, L"cannot reach the list view's process");
            if (answer == "timeout")
              return Error(exit_code::kFailed, L"the list view did not answer");
            return Ok(answer);
          });
        }}},
      {L"listview-select",
       {2, 2,
        [](const Arguments& a) {
          const auto index = ParseNumber(a[2]);
          // -1 is let through to SelectListViewRow as well as real rows; the upper limit keeps the
          // cast to int in range.
          if (!index || *index < -1 || *index > 0x7FFFFFFF)
            return Error(exit_code::kUsage, L"bad index");
          return WithWindow(a[1], [&](HWND w) {
            const std::string answer = SelectListViewRow(w, static_cast<int>(*index));
            if (answer.empty())
              return Error(exit_code::kFailed, L"cannot reach the list view's process");
            if (answer == "timeout")
              return Error(exit_code::kFailed, L"the list view did not answer");
            return Ok(answer);
          });
        }}},
      {L"keys",
       {2, 2,
        [](const Arguments& a) {
          return WithWindow(a[1], [&](HWND w) {
            const std::string answer = PressKeys(w, a[2]);
            // An answer that starts with a brace is taken as an error object and passed on
            // unchanged with the failure code, so a successful answer must not be a JSON object.
            // It must not be empty either, as front() needs a character.
            if (answer.front() == '{') return Outcome{exit_code::kFailed, answer};
            return Ok(answer);
          });
        }}},
      {L"ideal-size",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            const std::string answer = QueryIdealSize(w);
            if (answer.empty())
              return Error(exit_code::kFailed, L"cannot reach the button's process");
            if (answer == "timeout") return Error(exit_code::kFailed, L"the button did not answer");
            // "false" stands for a control that gave no ideal size and is turned into null, so a
            // caller sees either a size or null.
            return Ok(answer == "false" ? "null" : answer);
          });
        }}},
      {L"dpi-changed",
       {2, 2,
        [](const Arguments& a) {
          const auto dpi = ParseNumber(a[2]);
          // The range runs from half to ten times the standard 96 DPI.
          if (!dpi || *dpi < 48 || *dpi > 960) return Error(exit_code::kUsage, L"bad dpi");
          return WithWindow(a[1], [&](HWND w) {
            const std::string answer = SendDpiChanged(w, static_cast<UINT>(*dpi));
            if (answer.empty())
              return Error(exit_code::kFailed, L"cannot reach the window's process");
            if (answer == "timeout") return Error(exit_code::kFailed, L"the window did not answer");
            return Ok(JsonBool(true));
          });
        }}},
      {L"focus",
       {1, 1,
        [](const Arguments& a) {
          return WithWindow(a[1], [](HWND w) {
            HWND focus = FocusOf(w);
            // No focused window is a normal result, given as an object with hwnd 0.
            return Ok(focus != nullptr ? DescribeWindow(focus, false) : R"({"hwnd":0})");
          });
        }}},
      {L"wait-window", {2, 2, WaitWindow}},
      {L"wait-gone", {2, 2, WaitGone}},
      {L"pid",
       {1, 1,
        [](const Arguments& a) {
          const auto ids = ProcessesNamed(a[1]);
          // Several processes may have this name: only the first found is printed, or 0 if there
          // is none. Use "pids" to see them all.
          return Ok(std::to_string(ids.empty() ? 0 : ids.front()));
        }}},
      {L"pids",
       {1, 1,
        [](const Arguments& a) {
          JsonArray list;
          for (DWORD id : ProcessesNamed(a[1])) list.Add(std::to_string(id));
          return Ok(list.Text());
        }}},
      {L"processes", {0, 0, ListProcessesCommand}},
      {L"clipboard", {0, 0, [](const Arguments&) { return Ok(ClipboardText()); }}},
      {L"modules",
       {1, 1,
        [](const Arguments& a) {
          const auto id = ProcessId(a[1]);
          if (!id) return Error(exit_code::kUsage, L"bad process id");
          JsonArray list;
          for (const std::wstring& path : ModulesOf(*id)) list.Add(JsonString(path));
          return Ok(list.Text());
        }}},
      {L"cpu",
       {1, 1,
        [](const Arguments& a) {
          const auto id = ProcessId(a[1]);
          if (!id) return Error(exit_code::kUsage, L"bad process id");
          // An empty text means that the process could not be opened, perhaps because it has
          // already ended.
          std::string usage = DescribeProcessUsage(*id);
          if (usage.empty()) return Error(exit_code::kFailed, L"cannot open process " + a[1]);
          return Ok(std::move(usage));
        }}},
      {L"kill",
       {1, 1,
        [](const Arguments& a) {
          const auto id = ProcessId(a[1]);
          if (!id) return Error(exit_code::kUsage, L"bad process id");
          // A process that could not be ended gives false with exit code 0, not an error.
          return Ok(JsonBool(KillProcess(*id)));
        }}},
      {L"kill-image", {1, 1, KillImage}},
      {L"messagebox",
       {1, 1,
        [](const Arguments& a) {
          HWND dialog = FindDialog(a[1]);
          return Ok(dialog != nullptr ? DescribeDialog(dialog) : R"({"hwnd":0})");
        }}},
      {L"wait-messagebox", {2, 2, WaitMessageBox}},
      {L"dismiss",
       {1, 2,
        [](const Arguments& a) {
          HWND dialog = FindDialog(a[1]);
          // 0 stands for nothing pressed, whether the box or the button was not found. The printed
          // hwnd is then 0 as well, so a caller need test only one of the two.
          const int id =
              dialog != nullptr ? PressDialogButton(dialog, a.size() > 2 ? a[2] : L"") : 0;
          return Ok(
              JsonObject().Add("hwnd", Handle(id != 0 ? dialog : nullptr)).Add("id", id).Text());
        }}},
      {L"hold",
       {1, 1,
        [](const Arguments& a) { return Ok(JsonBool(HoldFile(a[1], Hold::OthersMayRead) == 0)); }}},
      {L"release", {1, 1, [](const Arguments& a) { return Ok(JsonBool(ReleaseFile(a[1]))); }}},
      {L"hold-file",
       {1, 1,
        [](const Arguments& a) {
          // Differs from "hold" in allowing no sharing and in reporting the error number, where
          // "hold" answers just false. Either kind of hold is ended through ReleaseFile.
          const unsigned long error = HoldFile(a[1], Hold::NoSharing);
          if (error != 0) {
            return Error(exit_code::kFailed,
                         L"cannot open the file (error " + std::to_wstring(error) + L")");
          }
          return Ok(JsonBool(true));
        }}},
      {L"release-file", {1, 1, [](const Arguments& a) { return Ok(JsonBool(ReleaseFile(a[1]))); }}},
      {L"trust-certificate",
       {1, 1,
        [](const Arguments& a) {
          // 0 means success; any other value is the error number put into the message.
          const unsigned long error = TrustCertificate(a[1]);
          if (error != 0) {
            return Error(exit_code::kFailed,
                         L"cannot trust the certificate (error " + std::to_wstring(error) + L")");
          }
          return Ok(JsonBool(true));
        }}},
      {L"distrust-certificate",
       {1, 1,
        [](const Arguments& a) {
          const unsigned long error = DistrustCertificate(a[1]);
          if (error != 0) {
            return Error(exit_code::kFailed, L"cannot take the certificate out (error " +
                                                 std::to_wstring(error) + L")");
          }
          return Ok(JsonBool(true));
        }}},
      {L"make-window",
       {2, 2,
        [](const Arguments& a) {
          // The class and the caption come straight from the arguments; the printed handle can be
          // given to the other commands.
          HWND window = MakeWindow(a[1], a[2]);
          if (window == nullptr) return Error(exit_code::kFailed, L"cannot make the window");
          return Ok(Handle(window));
        }}},
      {L"hold-mutex",
       {1, 2,
        [](const Arguments& a) {
          // Left empty when no seconds are given, which asks HoldMutex for a hold without a time
          // limit. A given 0 is a real value and is not the same as leaving it out.
          std::optional<unsigned long> time;
          if (a.size() > 2) {
            const auto seconds = ParseNumber(a[2]);
            if (!seconds || *seconds < 0 || *seconds > 3600)
              return Error(exit_code::kUsage, L"bad seconds");
            time = static_cast<unsigned long>(*seconds);
          }
          const MutexHold hold = HoldMutex(a[1], time);
          if (hold.error != 0) {
            return Error(exit_code::kFailed,
                         L"cannot open the mutex (error " + std::to_wstring(hold.error) + L")");
          }
          // "existed" tells the caller whether the mutex was already there, for instance made by
          // the program under test.
          return Ok(JsonObject()
                        .Add("held", JsonBool(true))
                        .Add("existed", JsonBool(hold.existed))
                        .Text());
        }}},
      {L"release-mutex",
       {1, 1, [](const Arguments& a) { return Ok(JsonBool(ReleaseHeldMutex(a[1]))); }}},
      {L"help",
       {0, 0,
        [](const Arguments&) {
          // The usage text is UTF-8 while JsonString takes wide text, so it is converted before it
          // is quoted.
          const std::string usage = Usage();
          return Ok(JsonString(Wide(FromUtf8(usage))));
        }}},
  };
  return kCommands;
}

}  // namespace

// The first argument is the command's name. Failures found here, an empty list, an unknown name or
// a wrong count, all end with the usage exit code and run nothing.
Outcome RunCommand(const Arguments& arguments) {
  if (arguments.empty()) return Error(exit_code::kUsage, L"no command");
  const auto command = Commands().find(arguments[0]);
  if (command == Commands().end())
    return Error(exit_code::kUsage, L"unknown command " + arguments[0]);
  // The name is not counted: "send" with a window, a message, two parameters and a time limit has
  // six elements and five given arguments, its maximum.
  const std::size_t given = arguments.size() - 1;
  // The table's functions index their arguments without a check of their own for the required
  // ones. Raising what a function reads means raising its minimum in the table too, or it would
  // read past the end.
  if (given < command->second.min_arguments || given > command->second.max_arguments) {
    return Error(exit_code::kUsage, L"wrong number of arguments for " + arguments[0]);
  }
  return command->second.run(arguments);
}

// Written by hand apart from the command table, so a command whose name, arguments or limits
// change needs its line here changed as well. The columns are lined up with spaces for a
// fixed-width console.
std::string Usage() {
  return "wintool <command> [arguments]   (prints one JSON value)\n"
         "wintool serve                   (one JSON array of strings per input line: the command\n"
         "                                 and its arguments; answers {\"exit\":N,\"out\":VALUE})\n"
         "A <window> is a decimal handle or a path such as TMmsstv/TGroupBox:Log/TEdit#5.\n"
         "  find <class> [title]            windows [class]      tree <window>   info <window>\n"
         "  gettext <window>                settext <window> <text>\n"
         "  gettext-path <class> <path>     settext-path <class> <path> <text>\n"
         "  close <window>                  click <window>       check-state <window>\n"
         "  visible <window>                post|send <window> <msg> <wparam> <lparam> "
         "[timeout-ms]\n"
         "  wait-window <window> <ms>       wait-gone <window> <ms>\n"
         "  item-rect <tool-bar> <index>    (TB_GETITEMRECT through a block in its process)\n"
         "  tooltip <window>                (the tip its process's tooltips show for it, or null)\n"
         "  hover <window>                  (puts the mouse pointer on the window's middle)\n"
         "  listview <list-view>            (its columns, rows and selected rows)\n"
         "  listview-select <list-view> <index>   (that row alone selected and focused)\n"
         "  keys <window> <combination>     (e.g. ctrl+h: typed into the window, SendInput)\n"
         "  pid <exe>   pids <exe>   processes   modules <pid>   cpu <pid>   kill <pid>\n"
         "  kill-image <exe>\n"
         "  messagebox <title-part>         wait-messagebox <title-part> <ms>\n"
         "  dismiss <title-part> [button-text]\n"
         "  hold <file>   release <file>   (keeps the file open, others may only read it, until\n"
         "                                 released or wintool ends; serve mode)\n"
         "  hold-file <path>                (keeps it open with no sharing, as a spreadsheet "
         "does)\n"
         "  release-file <path>\n"
         "  trust-certificate <der file>    (a test CA, in this Wine prefix's trusted roots)\n"
         "  distrust-certificate <der file>\n"
         "  hold-mutex <name> [<seconds>]   (keeps the named mutex open that long, or until\n"
         "                                 release-mutex or wintool ends; serve mode)\n"
         "  release-mutex <name>\n"
         "  make-window <class> <caption>   (a top-level window of wintool's own, until it ends;\n"
         "                                 serve mode)\n"
         "Exit codes: 0 ran, 2 usage, 3 no such window, 4 no answer or refused.\n";
}

}  // namespace spotwright::wintool
