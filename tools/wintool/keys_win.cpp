/*
 * Turns a combination such as "ctrl+comma" into virtual-key codes and injects them as keyboard
 * input into another program's window, and looks up the focus of another program's thread.
 * PressKeys resolves each name before it touches any window, so an unknown key leaves foreground
 * and focus as they were. It then joins the two input queues, moves the focus, sends the keys and
 * parts the queues again, in that order.
 */
#include "wintool/keys_win.h"

#include <map>
#include <optional>
#include <vector>

#include "wintool/json_text.h"

namespace spotwright::wintool {

namespace {

// Names match in lower case only. A letter's virtual-key code is its capital, so "h" gives 'H'
// (0x48), while "H" and an empty name give nullopt.
std::optional<WORD> KeyNamed(const std::wstring& name) {
  static const std::map<std::wstring, WORD> kNames = {
      {L"ctrl", VK_CONTROL},    {L"alt", VK_MENU},     {L"shift", VK_SHIFT},
      {L"comma", VK_OEM_COMMA}, {L"enter", VK_RETURN}, {L"escape", VK_ESCAPE},
      {L"tab", VK_TAB},         {L"space", VK_SPACE},  {L"up", VK_UP},
      {L"down", VK_DOWN},       {L"left", VK_LEFT},    {L"right", VK_RIGHT},
      {L"home", VK_HOME},       {L"end", VK_END},      {L"delete", VK_DELETE},
      {L"backspace", VK_BACK},  {L"f10", VK_F10},      {L"apps", VK_APPS},
  };
  const auto named = kNames.find(name);
  if (named != kNames.end()) return named->second;
  if (name.size() == 1) {
    const wchar_t c = name[0];
    if (c >= L'a' && c <= L'z') return static_cast<WORD>(c - L'a' + L'A');
    if (c >= L'0' && c <= L'9') return static_cast<WORD>(c);
  }
  return std::nullopt;
}

INPUT Key(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

std::string Failed(const std::wstring& why) { return JsonObject().AddText("error", why).Text(); }

}  // namespace

// Asks through the window's thread, because GetFocus would report only the calling thread's own
// queue.
HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::string PressKeys(HWND window, const std::wstring& combination) {
  std::vector<WORD> keys;  // the modifiers, then the key
  std::size_t start = 0;
  // With <=, a trailing plus still yields an empty last name: "ctrl+" has size 5, start becomes 5,
  // and the empty name is refused.
  while (start <= combination.size()) {
    std::size_t plus = combination.find(L'+', start);
    if (plus == std::wstring::npos) plus = combination.size();
    const auto key = KeyNamed(combination.substr(start, plus - start));
    if (!key) return Failed(L"no such key in " + combination);
    keys.push_back(*key);
    start = plus + 1;
  }

  // The focus can be given to another program's window only from its own input queue.
  HWND top = GetAncestor(window, GA_ROOT);
  const DWORD target_thread = GetWindowThreadProcessId(window, nullptr);
  const DWORD own_thread = GetCurrentThreadId();
  const bool attached = AttachThreadInput(own_thread, target_thread, TRUE) != FALSE;
  SetForegroundWindow(top);
  // A top-level window keeps its focus where it is: the keys go to the control that has it.
  if (window != top) SetFocus(window);
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(Key(key, false));
  // Released in reverse, so "ctrl+h" becomes ctrl down, h down, h up, ctrl up.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(Key(*key, true));
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // Detached before the result is checked, so both returns below leave the queues separate.
  if (attached) AttachThreadInput(own_thread, target_thread, FALSE);
  if (sent != inputs.size()) return Failed(L"the system refused the input");
  return JsonBool(true);
}

}  // namespace spotwright::wintool
