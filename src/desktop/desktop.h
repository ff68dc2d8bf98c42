// The desktop operations Spotwright uses to read and drive other programs' windows.
//
// Portable: the Win32 implementation lives in desktop_win.*, and the tests use a fake
// (tests/fakes/fake_desktop.h) that models a window tree. Handlers reach the desktop only
// through this interface, so their decisions can be tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/window_handle.h"

namespace spotwright {

// A menu or submenu; 0 means none.
using MenuHandle = std::uintptr_t;
// An open process handle; 0 means none.
using ProcessHandle = std::uintptr_t;
// An address inside another process; 0 means none.
using RemoteAddress = std::uintptr_t;

// Window messages the program sends, with their Win32 values.
namespace msg {
inline constexpr std::uint32_t kGetText = 0x000D;             // WM_GETTEXT
inline constexpr std::uint32_t kClose = 0x0010;               // WM_CLOSE
inline constexpr std::uint32_t kCommand = 0x0111;             // WM_COMMAND
inline constexpr std::uint32_t kLButtonDown = 0x0201;         // WM_LBUTTONDOWN
inline constexpr std::uint32_t kLButtonUp = 0x0202;           // WM_LBUTTONUP
inline constexpr std::uint32_t kTbGetItemRect = 0x0400 + 29;  // TB_GETITEMRECT
}  // namespace msg

inline constexpr std::uint32_t kMenuChecked = 0x0008;  // MF_CHECKED
inline constexpr std::uint32_t kMenuStateMissing =
    0xFFFFFFFFu;  // what a missing window or menu reads as

// lParam of a mouse message: x in the low 16 bits, y in the high 16 bits.
constexpr std::intptr_t MakePointParam(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                    static_cast<std::uint32_t>(x & 0xFFFF));
}

// The characters a text read may deliver: WM_GETTEXT with a 20-character buffer.
inline constexpr int kTextReadBuffer = 20;

// What became of a sent message.
struct Sent {
  // The target handled the message, and `answer` is what it answered. A send that timed out
  // is not delivered: the message may have been dropped untaken, or it may still run on in the
  // target, unwatched.
  bool delivered = false;
  std::intptr_t answer = 0;
  // How long the send was allowed to wait for the target.
  std::uint32_t patience_ms = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // FindWindowW(class, no title): a top-level window of that class, or 0.
  virtual WindowHandle FindTopLevel(std::u16string_view window_class) = 0;

  // The next direct child of `parent` after `after` (0: from the first child) in the children's
  // order, of that class and, when a title is given, with exactly that text; 0 when none.
  virtual WindowHandle FindChild(WindowHandle parent, WindowHandle after,
                                 std::u16string_view window_class,
                                 std::optional<std::u16string_view> title = std::nullopt) = 0;

  // WM_GETTEXT with a 20-character buffer: at most 19 characters, up to the first NUL.
  // A missing window (0) reads as empty. nullopt when the window did not answer in time
  // (its program is hung); the caller decides what that means.
  virtual std::optional<std::u16string> ReadText(WindowHandle window) = 0;

  // SendMessageW: returns after the target handled the message, or when the desktop's
  // patience with the target ran out (it has less for a program that let a send time out).
  virtual Sent Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                    std::intptr_t lparam) = 0;
  // The same, waiting at most `patience_ms` whatever the desktop would allow now: a message
  // that completes an earlier one (a button-up after its button-down) gets the earlier one's.
  virtual Sent SendWithPatience(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam, std::uint32_t patience_ms) = 0;
  // PostMessageW: queues the message and returns.
  virtual void Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                    std::intptr_t lparam) = 0;

  // Menus; positions count from 0. A missing window or menu gives 0, and its state query
  // gives kMenuStateMissing (all bits set, which reads as checked).
  virtual MenuHandle GetMenu(WindowHandle window) = 0;
  virtual MenuHandle GetSubMenu(MenuHandle menu, int position) = 0;
  virtual std::uint32_t GetMenuItemId(MenuHandle menu, int position) = 0;
  virtual std::uint32_t GetMenuState(MenuHandle menu, int position) = 0;

  virtual bool IsVisible(WindowHandle window) = 0;

  // Memory of another process, for asking its tool bar a question.
  virtual std::uint32_t GetWindowProcessId(WindowHandle window) = 0;
  // OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, not inheritable); 0 on failure.
  virtual ProcessHandle OpenProcessForMemory(std::uint32_t process_id) = 0;
  // VirtualAllocEx, reserved and committed, read/write; 0 on failure.
  virtual RemoteAddress AllocateRemote(ProcessHandle process, std::size_t bytes) = 0;
  // ReadProcessMemory; false when fewer than `bytes` bytes could be read.
  virtual bool ReadRemote(ProcessHandle process, RemoteAddress address, void* into,
                          std::size_t bytes) = 0;
  // VirtualFreeEx(MEM_RELEASE).
  virtual void FreeRemote(ProcessHandle process, RemoteAddress address) = 0;
  virtual void CloseProcess(ProcessHandle process) = 0;

  // Process snapshot walk: the id of the first process whose executable file name (no folder)
  // equals `exe_name` exactly, case included; 0 when none or no snapshot could be taken.
  virtual std::uint32_t FindProcessByExeName(std::u16string_view exe_name) = 0;

  // Whether a file exists at the path (a link followed to its target).
  virtual bool FileExists(std::u16string_view path) = 0;
  // ShellExecuteW with no verb and SW_SHOW; the result is not looked at.
  virtual void ShellOpen(std::u16string_view address) = 0;
  // ShellExecuteExW "open", SEE_MASK_UNICODE, SW_SHOWNORMAL. Throws UserError with the
  // system's message when the shell reports failure.
  virtual void ShellExecuteOpen(std::u16string_view file, std::u16string_view parameters,
                                std::u16string_view directory) = 0;

  // GetTickCount: milliseconds since system start, 32 bits, wrapping.
  virtual std::uint32_t TickCount() = 0;

  // Current user's hive: open the key (creating it when missing) and read a string value.
  // nullopt when the key could not be opened; an absent value reads as empty.
  virtual std::optional<std::u16string> ReadUserRegistryString(std::u16string_view key,
                                                               std::u16string_view value) = 0;
};

}  // namespace spotwright
