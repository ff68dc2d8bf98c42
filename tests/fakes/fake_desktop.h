// A desktop made of plain data: a tree of windows with classes, texts and child order, menus
// with identifiers and check marks, processes, files, registry values and a tick counter.
// Every message sent or posted, every wait and every shell call is recorded in `events`, in
// order, so tests can check exact sequences.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace spotwright::testing {

struct FakeWindow {
  std::u16string window_class;
  std::u16string text;
  WindowHandle parent = 0;
  std::vector<WindowHandle> children;  // in the children's order
  bool visible = true;
  bool hung = false;  // does not answer text reads or sent messages
  MenuHandle menu = 0;
  std::uint32_t process_id = 0;
};

struct FakeMenuItem {
  std::uint32_t id = 0;
  std::uint32_t state = 0;  // kMenuChecked for a check mark
  MenuHandle submenu = 0;
};

struct FakeEvent {
  enum class Kind {
    Send,
    Post,
    Wait,
    ShellOpen,
    ShellExecute,
    OpenProcess,
    Allocate,
    Read,
    Free,
    CloseProcess,
    TimerStart,
    Note
  };
  Kind kind;
  WindowHandle window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
  std::u16string text;            // shell address or file; a note's text
  std::uint32_t patience_ms = 0;  // a send given its patience by the caller; 0: the desktop's own
  bool operator==(const FakeEvent&) const = default;
};

// Readable failure messages for event sequences.
void PrintTo(const FakeEvent& event, std::ostream* out);

class FakeDesktop : public Desktop {
 public:
  // Building the tree.
  WindowHandle AddTopLevel(std::u16string window_class, std::u16string text = {});
  WindowHandle AddChild(WindowHandle parent, std::u16string window_class, std::u16string text = {});
  void Remove(WindowHandle window);  // a window (and its children) disappears
  FakeWindow& Window(WindowHandle window) { return windows_.at(window); }

  MenuHandle AddMenu();
  // Appends an item to a menu and returns its position.
  int AddMenuItem(MenuHandle menu, FakeMenuItem item);
  FakeMenuItem& MenuItem(MenuHandle menu, int position) { return menus_.at(menu).at(position); }

  // Events recorded so far.
  std::vector<FakeEvent> events;

  // Processes by exe name; registry values by "key\\value"; files that exist.
  std::map<std::u16string, std::uint32_t> processes;
  bool snapshot_fails = false;
  std::map<std::u16string, std::u16string> registry;
  bool registry_key_fails = false;
  std::vector<std::u16string> files;
  std::optional<std::string> shell_execute_error;  // UTF-8 system message to throw

  // Cross-process tool bar query: what TB_GETITEMRECT writes (nullopt: the tool bar fails).
  std::map<WindowHandle, std::map<int, std::array<std::int32_t, 4>>> toolbar_rects;
  bool open_process_fails = false;
  bool allocate_fails = false;
  int open_process_handles() const { return open_processes_; }
  int remote_blocks() const { return remote_blocks_; }

  // Called on every Send, e.g. to let a test change the tree in the middle of a tick.
  std::function<void(const FakeEvent&)> on_send;
  // Sends for which this gives true time out undelivered (as do sends to a hung window).
  std::function<bool(const FakeEvent&)> times_out;
  // The patience a Send is given (the real desktop gives less to a program that let one time
  // out).
  std::uint32_t send_patience_ms = 4000;

  std::uint32_t tick = 0;

  // Desktop.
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
  std::uint32_t TickCount() override { return tick; }
  std::optional<std::u16string> ReadUserRegistryString(std::u16string_view key,
                                                       std::u16string_view value) override;

  // Records a wait (used by FakeForm so waits and messages share one sequence).
  void RecordWait(std::uint32_t ms) { events.push_back({FakeEvent::Kind::Wait, 0, 0, ms, 0, {}}); }
  // A system timer started by the form (its Timer value in wparam).
  void RecordTimerStart(int timer) {
    events.push_back(
        {FakeEvent::Kind::TimerStart, 0, 0, static_cast<std::uintptr_t>(timer), 0, {}});
  }
  // Something else a test wants in the same sequence, e.g. "settings saved".
  void RecordNote(std::u16string text) {
    events.push_back({FakeEvent::Kind::Note, 0, 0, 0, 0, std::move(text)});
  }

 private:
  bool Exists(WindowHandle window) const { return window != 0 && windows_.count(window) != 0; }
  // Records the send and hands it to the target; `patience_ms` is what the sender allowed.
  Sent Deliver(FakeEvent event, std::uint32_t patience_ms);

  std::map<WindowHandle, FakeWindow> windows_;
  std::vector<WindowHandle> top_level_;
  std::map<MenuHandle, std::vector<FakeMenuItem>> menus_;
  std::uintptr_t next_handle_ = 0x100;
  int open_processes_ = 0;
  int remote_blocks_ = 0;
  // Scratch blocks: address -> 16 bytes written by the tool bar.
  std::map<RemoteAddress, std::array<std::int32_t, 4>> remote_memory_;
};

}  // namespace spotwright::testing
