/*
 * Carries out the desktop operations with Win32 calls, turning integer handles and UTF-16 texts
 * into the system's types on the way in and back on the way out. Handle 0 is mostly answered
 * before the system is asked, so a failed lookup can be passed on to the next step. Send chooses
 * how long to wait and leaves the sending to SendWithPatience, which remembers the thread that let
 * a message time out; the next Send to that thread reads this memory. Work in another process runs
 * from process id to handle to remote address, and is undone in reverse.
 */
#include "desktop/desktop_win.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "core/user_error.h"
#include "common/handles_win.h"
#include "common/process_list_win.h"
#include "common/system_error_win.h"
#include "common/wide_text_win.h"
#include "common/window_text_win.h"

namespace spotwright {

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }
HMENU ToHmenu(MenuHandle menu) { return reinterpret_cast<HMENU>(menu); }
HANDLE ToHandle(ProcessHandle process) { return reinterpret_cast<HANDLE>(process); }

std::u16string ClassOf(HWND window) {
  wchar_t name[257] = {};
  const int length = GetClassNameW(window, name, 256);
  // A failed call returns 0 and yields an empty class name, which matches no real class.
  return FromWide(std::wstring_view(name, length > 0 ? length : 0));
}

// The system error behind one of the shell's own codes, for shells that report failure only in
// hInstApp and leave the last error unset.
DWORD ShellErrorAsSystemError(HINSTANCE shell_code) {
  switch (static_cast<int>(reinterpret_cast<INT_PTR>(shell_code))) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
    case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE: return ERROR_NO_ASSOCIATION;
    case 0:
    case ERROR_BAD_FORMAT: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_INVALID_FUNCTION;
  }
}

}  // namespace

WindowHandle Win32Desktop::FindTopLevel(std::u16string_view window_class) {
  return FromHwnd(FindWindowW(Wide(window_class).c_str(), nullptr));
}

// Walks the children in order and compares classes, rather than FindWindowExW: Wine's
// FindWindowExW skips a match that follows a child of another class, and the walk has the
// documented semantics on Windows and Wine alike.
WindowHandle Win32Desktop::FindChild(WindowHandle parent, WindowHandle after,
                                     std::u16string_view window_class,
                                     std::optional<std::u16string_view> title) {
  if (parent == 0 || !IsWindow(ToHwnd(parent))) return 0;
  // GW_HWNDNEXT follows the sibling order, so passing the last result back as `after` lists the
  // matches one by one.
  HWND child =
      after == 0 ? GetWindow(ToHwnd(parent), GW_CHILD) : GetWindow(ToHwnd(after), GW_HWNDNEXT);
  // A sibling walk is only meaningful while `after` still belongs to `parent`; if it was destroyed
  // or moved meanwhile, the search ends with 0 instead of going through another window's children.
  if (after != 0 && GetParent(ToHwnd(after)) != ToHwnd(parent)) return 0;
  for (; child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != window_class) continue;
    // The class is compared first, so texts are fetched just for windows that could match.
    if (title && StoredWindowText(child) != *title) continue;
    return FromHwnd(child);
  }
  return 0;
}

std::optional<std::u16string> Win32Desktop::ReadText(WindowHandle window) {
  if (window == 0) return std::u16string();
  wchar_t buffer[kTextReadBuffer + 1] = {};
  DWORD_PTR copied = 0;
  // A program the system counts as hung fails the read at once, and the last error is not
  // always set when the read fails: whether the window still exists is what tells "busy"
  // (nullopt, the caller keeps what it had) from "gone" (reads as empty).
  const LRESULT answered = SendMessageTimeoutW(
      ToHwnd(window), WM_GETTEXT, kTextReadBuffer, reinterpret_cast<LPARAM>(buffer),
      SMTO_ABORTIFHUNG | SMTO_NORMAL, kReadTimeoutMs, &copied);
  if (answered == 0) {
    if (IsWindow(ToHwnd(window))) return std::nullopt;
    return std::u16string();
  }
  // The buffer is one element longer than the target is told, so this terminator ends the text
  // even if the target filled all 20 places.
  buffer[kTextReadBuffer] = L'\0';
  return FromWide(std::wstring_view(buffer));
}

Sent Win32Desktop::Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                        std::intptr_t lparam) {
  const DWORD thread = window == 0 ? 0 : GetWindowThreadProcessId(ToHwnd(window), nullptr);
  // An unanswering_thread_ of 0 means that no thread is remembered, so a thread id of 0, from a
  // missing window, must not count as a match.
  unsigned patience =
      thread != 0 && thread == unanswering_thread_ ? kUnansweringSendTimeoutMs : send_timeout_ms_;
  // When a limit function is set, it receives the patience chosen above and its result replaces
  // it.
  if (send_limit_) patience = send_limit_(patience);
  return SendWithPatience(window, message, wparam, lparam, patience);
}

Sent Win32Desktop::SendWithPatience(WindowHandle window, std::uint32_t message,
                                    std::uintptr_t wparam, std::intptr_t lparam,
                                    std::uint32_t patience_ms) {
  Sent sent;
  sent.patience_ms = patience_ms;
  // The patience is already filled in here, so a caller can reuse it for a completing message even
  // though nothing was sent.
  if (window == 0) return sent;
  DWORD_PTR result = 0;
  // Looked up before sending, because the message may destroy the window and its thread could then
  // no longer be found.
  const DWORD thread = GetWindowThreadProcessId(ToHwnd(window), nullptr);
  // Not SMTO_ABORTIFHUNG: that drops the message outright for a program that has not taken
  // messages for about 5 s, which one that is merely busy does. The time-out bounds the wait.
  // Only a non-zero return says the target handled the message; the last error is not always
  // set on failure, so whether the window still exists tells "busy" from "gone".
  if (SendMessageTimeoutW(ToHwnd(window), message, wparam, lparam, SMTO_NORMAL | SMTO_ERRORONEXIT,
                          patience_ms, &result)) {
    sent.delivered = true;
    sent.answer = static_cast<std::intptr_t>(result);
    // An answer clears the memory only if it comes from the remembered thread; another program's
    // answer says nothing about that one.
    if (thread == unanswering_thread_) unanswering_thread_ = 0;
  } else if (IsWindow(ToHwnd(window))) {
    // One thread is remembered at a time, so a time-out in a second program replaces the first. A
    // window that has vanished leaves the memory as it was.
    unanswering_thread_ = thread;
  }
  return sent;
}

void Win32Desktop::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                        std::intptr_t lparam) {
  // PostMessageW with a null window would put the message in the calling thread's own queue.
  if (window == 0) return;
  PostMessageW(ToHwnd(window), message, wparam, lparam);
}

MenuHandle Win32Desktop::GetMenu(WindowHandle window) {
  if (window == 0) return 0;
  // The leading :: is needed: inside the class, the plain name finds this member and not the Win32
  // function.
  return reinterpret_cast<MenuHandle>(::GetMenu(ToHwnd(window)));
}

MenuHandle Win32Desktop::GetSubMenu(MenuHandle menu, int position) {
  if (menu == 0) return 0;
  return reinterpret_cast<MenuHandle>(::GetSubMenu(ToHmenu(menu), position));
}

std::uint32_t Win32Desktop::GetMenuItemId(MenuHandle menu, int position) {
  // The same all-ones value that GetMenuItemID gives for an item without an id, such as one that
  // opens a submenu.
  if (menu == 0) return kMenuStateMissing;
  return static_cast<std::uint32_t>(::GetMenuItemID(ToHmenu(menu), position));
}

std::uint32_t Win32Desktop::GetMenuState(MenuHandle menu, int position) {
  if (menu == 0) return kMenuStateMissing;
  // Without MF_BYPOSITION the number would be taken for a command id.
  return static_cast<std::uint32_t>(::GetMenuState(ToHmenu(menu), position, MF_BYPOSITION));
}

bool Win32Desktop::IsVisible(WindowHandle window) {
  return window != 0 && IsWindowVisible(ToHwnd(window)) != FALSE;
}

std::uint32_t Win32Desktop::GetWindowProcessId(WindowHandle window) {
  DWORD process_id = 0;
  // The id stays 0 when the window is missing or gone, and OpenProcessForMemory answers that with
  // 0 in turn.
  if (window != 0) GetWindowThreadProcessId(ToHwnd(window), &process_id);
  return process_id;
}

ProcessHandle Win32Desktop::OpenProcessForMemory(std::uint32_t process_id) {
  if (process_id == 0) return 0;
  return reinterpret_cast<ProcessHandle>(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, process_id));
}

RemoteAddress Win32Desktop::AllocateRemote(ProcessHandle process, std::size_t bytes) {
  if (process == 0) return 0;
  return reinterpret_cast<RemoteAddress>(
      VirtualAllocEx(ToHandle(process), nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

bool Win32Desktop::ReadRemote(ProcessHandle process, RemoteAddress address, void* into,
                              std::size_t bytes) {
  if (process == 0 || address == 0) return false;
  SIZE_T read = 0;
  return ReadProcessMemory(ToHandle(process), reinterpret_cast<LPCVOID>(address), into, bytes,
                           &read) != FALSE &&
         read == bytes;
}

void Win32Desktop::FreeRemote(ProcessHandle process, RemoteAddress address) {
  if (process == 0 || address == 0) return;
  // MEM_RELEASE requires a size of 0 and the exact address the allocation returned. The process
  // handle is still needed here, so free the memory before CloseProcess.
  VirtualFreeEx(ToHandle(process), reinterpret_cast<LPVOID>(address), 0, MEM_RELEASE);
}

void Win32Desktop::CloseProcess(ProcessHandle process) {
  if (process != 0) CloseHandle(ToHandle(process));
}

std::uint32_t Win32Desktop::FindProcessByExeName(std::u16string_view exe_name) {
  for (const ProcessEntry& process : ListProcesses()) {
    if (FromWide(process.exe_name) == exe_name) return process.id;
  }
  return 0;
}

bool Win32Desktop::FileExists(std::u16string_view path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void Win32Desktop::ShellOpen(std::u16string_view address) {
  ShellExecuteW(nullptr, nullptr, Wide(address).c_str(), nullptr, nullptr, SW_SHOW);
}

void Win32Desktop::ShellExecuteOpen(std::u16string_view file, std::u16string_view parameters,
                                    std::u16string_view directory) {
  // These strings must outlive the call below, since the structure holds only pointers into them.
  const std::wstring wide_file = Wide(file);
  const std::wstring wide_parameters = Wide(parameters);
  const std::wstring wide_directory = Wide(directory);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // The failure is reported once, in our own error box, rather than also in the shell's.
  info.fMask = SEE_MASK_UNICODE | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide_file.c_str();
  // Empty texts become null, which tells the shell that there are no parameters or, for the
  // directory, to use the current one.
  info.lpParameters = wide_parameters.empty() ? nullptr : wide_parameters.c_str();
  info.lpDirectory = wide_directory.empty() ? nullptr : wide_directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    // Read at once, before another system call can overwrite it; the shell's own code is consulted
    // only when no error was set.
    DWORD error = GetLastError();
    if (error == ERROR_SUCCESS) error = ShellErrorAsSystemError(info.hInstApp);
    throw UserError(SystemErrorText(error, file));
  }
}

// The count wraps after about 49.7 days, so elapsed time must be an unsigned 32-bit difference:
// from 0xFFFFFFF0 to 0x00000010 is 32 ms.
std::uint32_t Win32Desktop::TickCount() { return GetTickCount(); }

std::optional<std::u16string> Win32Desktop::ReadUserRegistryString(std::u16string_view key,
                                                                   std::u16string_view value) {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RegistryKey opened(raw);
  const std::wstring name = Wide(value);
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query passes no buffer and fetches just the type and size. A missing value and one
  // that is not a string both read as empty.
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::u16string();
  }
  // Registry strings may be stored without a terminator, so one element is added and kept out of
  // the size offered: 10 bytes give 6 elements, of which 5 can be filled.
  std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
  // If the value has grown since its size was asked, this query fails and the value reads as
  // empty.
  if (RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
    return std::u16string();
  }
  data.back() = L'\0';
  // The text ends at the first NUL. Variables in a REG_EXPAND_SZ value, such as %PATH%, come back
  // unexpanded.
  return FromWide(std::wstring_view(data.data()));
}

}  // namespace spotwright
