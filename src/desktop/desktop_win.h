// The desktop operations on the real Win32 API.
#pragma once

#include <functional>

#include "desktop/desktop.h"

namespace spotwright {

class Win32Desktop : public Desktop {
 public:
  // How long a text read may wait for a window that does not answer.
  static constexpr unsigned kReadTimeoutMs = 500;
  // How long a sent click or command may wait for a program to take it. Long enough for a
  // program that is only busy for a few seconds (saving, say) to still get it: a message not
  // taken when the wait ends may be dropped.
  static constexpr unsigned kSendTimeoutMs = 4000;
  // The same at the end of the Windows session, when the system allows a few seconds in all.
  static constexpr unsigned kSessionEndSendTimeoutMs = 1000;
  // Once a program has let a send time out, the next ones to it wait only this long, until it
  // answers again: a hung program holds Spotwright once, not once per message.
  static constexpr unsigned kUnansweringSendTimeoutMs = 250;

  // From now on a sent message waits at most kSessionEndSendTimeoutMs.
  void BoundSendsForSessionEnd() { send_timeout_ms_ = kSessionEndSendTimeoutMs; }
  // From now on a sent message waits what `limit` makes of the time it would wait otherwise
  // (asked at each send, on the sending thread).
  void LimitSends(std::function<unsigned(unsigned)> limit) { send_limit_ = std::move(limit); }

  WindowHandle FindTopLevel(std::u16string_view window_class) override;
  WindowHandle FindChild(WindowHandle parent, WindowHandle after, std::u16string_view window_class,
                         std::optional<std::u16string_view> title) override;
  std::optional<std::u16string> ReadText(WindowHandle window) override;
  Sent Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
            std::intptr_t lparam) override;
  Sent SendWithPatience(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                        std::intptr_t lparam, std::uint32_t patience_ms) override;
  void Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
            std::intptr_t lparam) override;
  MenuHandle GetMenu(WindowHandle window) override;
  MenuHandle GetSubMenu(MenuHandle menu, int position) override;
  std::uint32_t GetMenuItemId(MenuHandle menu, int position) override;
  std::uint32_t GetMenuState(MenuHandle menu, int position) override;
  bool IsVisible(WindowHandle window) override;
  std::uint32_t GetWindowProcessId(WindowHandle window) override;
  ProcessHandle OpenProcessForMemory(std::uint32_t process_id) override;
  RemoteAddress AllocateRemote(ProcessHandle process, std::size_t bytes) override;
  bool ReadRemote(ProcessHandle process, RemoteAddress address, void* into,
                  std::size_t bytes) override;
  void FreeRemote(ProcessHandle process, RemoteAddress address) override;
  void CloseProcess(ProcessHandle process) override;
  std::uint32_t FindProcessByExeName(std::u16string_view exe_name) override;
  bool FileExists(std::u16string_view path) override;
  void ShellOpen(std::u16string_view address) override;
  void ShellExecuteOpen(std::u16string_view file, std::u16string_view parameters,
                        std::u16string_view directory) override;
  std::uint32_t TickCount() override;
  std::optional<std::u16string> ReadUserRegistryString(std::u16string_view key,
                                                       std::u16string_view value) override;

 private:
  unsigned send_timeout_ms_ = kSendTimeoutMs;
  std::function<unsigned(unsigned)> send_limit_;
  std::uint32_t unanswering_thread_ = 0;  // the thread whose window last let a send time out
};

}  // namespace spotwright
