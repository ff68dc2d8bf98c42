/*
 * Answers desktop calls from in-memory maps and appends messages, shell calls and remote-memory
 * calls to one event list in call order. Plain queries about the tree, menus, files and registry
 * leave no event. Windows and menus draw their handles from one counter, so a removed window's
 * handle is not given out again. A send is recorded first, then shown to the on_send hook, and
 * only then checked against its target, so the hook can still change the outcome. Open processes
 * and remote blocks are counted, so a test can check that each was given back.
 */
#include "fake_desktop.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/user_error.h"

namespace spotwright::testing {

void PrintTo(const FakeEvent& event, std::ostream* out) {
  // The kind's numeric value is the index here, so the names must stay in the order of
  // FakeEvent::Kind.
  static const char* const kKinds[] = {"Send",         "Post",         "Wait",       "ShellOpen",
                                       "ShellExecute", "OpenProcess",  "Allocate",   "Read",
                                       "Free",         "CloseProcess", "TimerStart", "Note"};
  *out << kKinds[static_cast<int>(event.kind)] << std::hex << "(window 0x" << event.window
       << ", message 0x" << event.message << ", wparam 0x" << event.wparam << ", lparam 0x"
       << event.lparam << ")" << std::dec;
  if (event.patience_ms != 0) *out << " within " << event.patience_ms << " ms";
  if (!event.text.empty()) {
    *out << " \"";
    for (char16_t c : event.text) *out << (c < 128 ? static_cast<char>(c) : '?');
    *out << "\"";
  }
}

WindowHandle FakeDesktop::AddTopLevel(std::u16string window_class, std::u16string text) {
  const WindowHandle handle = next_handle_++;
  FakeWindow window;
  window.window_class = std::move(window_class);
  window.text = std::move(text);
  windows_[handle] = window;
  // Creation order decides which window FindTopLevel returns when several share a class.
  top_level_.push_back(handle);
  return handle;
}

WindowHandle FakeDesktop::AddChild(WindowHandle parent, std::u16string window_class,
                                   std::u16string text) {
  const WindowHandle handle = next_handle_++;
  FakeWindow window;
  window.window_class = std::move(window_class);
  window.text = std::move(text);
  window.parent = parent;
  // at() throws for an unknown parent before the child is stored. The process id is copied now, so
  // changing the parent's later does not reach existing children.
  window.process_id = windows_.at(parent).process_id;
  windows_[handle] = window;
  windows_.at(parent).children.push_back(handle);
  return handle;
}

void FakeDesktop::Remove(WindowHandle window) {
  if (!Exists(window)) return;
  // Walks a copy, because each recursive call erases the child from this very list.
  for (WindowHandle child : std::vector<WindowHandle>(windows_.at(window).children)) Remove(child);
  const WindowHandle parent = windows_.at(window).parent;
  if (parent != 0 && Exists(parent)) {
    auto& siblings = windows_.at(parent).children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  top_level_.erase(std::remove(top_level_.begin(), top_level_.end(), window), top_level_.end());
  windows_.erase(window);
}

MenuHandle FakeDesktop::AddMenu() {
  const MenuHandle handle = next_handle_++;
  // Indexing creates the empty item list; without it at() in AddMenuItem would throw.
  menus_[handle];
  return handle;
}

int FakeDesktop::AddMenuItem(MenuHandle menu, FakeMenuItem item) {
  auto& items = menus_.at(menu);
  items.push_back(item);
  return static_cast<int>(items.size()) - 1;
}

WindowHandle FakeDesktop::FindTopLevel(std::u16string_view window_class) {
  for (WindowHandle handle : top_level_) {
    if (windows_.at(handle).window_class == window_class) return handle;
  }
  return 0;
}

WindowHandle FakeDesktop::FindChild(WindowHandle parent, WindowHandle after,
                                    std::u16string_view window_class,
                                    std::optional<std::u16string_view> title) {
  if (!Exists(parent)) return 0;
  const auto& children = windows_.at(parent).children;
  auto it = children.begin();
  // Passing the previous result as `after` steps through all matches. An `after` that is not a
  // child of this parent ends the search with 0.
  if (after != 0) {
    it = std::find(children.begin(), children.end(), after);
    if (it == children.end()) return 0;
    ++it;
  }
  for (; it != children.end(); ++it) {
    const FakeWindow& child = windows_.at(*it);
    // No title matches any text, while an empty title matches only a child with empty text.
    if (child.window_class == window_class && (!title || child.text == *title)) return *it;
  }
  return 0;
}

std::optional<std::u16string> FakeDesktop::ReadText(WindowHandle window) {
  events.push_back({FakeEvent::Kind::Send, window, msg::kGetText, kTextReadBuffer, 0, {}});
  if (on_send) on_send(events.back());
  // A window that is gone reads as empty text, a hung one as nullopt, so callers can tell the two
  // apart.
  if (!Exists(window)) return std::u16string();
  const FakeWindow& target = windows_.at(window);
  if (target.hung) return std::nullopt;
  // Cuts at the first null, as a C string would end; with none, find gives npos and the whole text
  // stays.
  std::u16string text = target.text.substr(0, target.text.find(u'\0'));
  // One place in the buffer belongs to the terminating null.
  if (text.size() > kTextReadBuffer - 1) text.resize(kTextReadBuffer - 1);
  return text;
}

Sent FakeDesktop::Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                       std::intptr_t lparam) {
  // The event's own patience stays 0 while the result carries send_patience_ms: by default the
  // event shows 0 and the result 4000.
  return Deliver({FakeEvent::Kind::Send, window, message, wparam, lparam, {}}, send_patience_ms);
}

Sent FakeDesktop::SendWithPatience(WindowHandle window, std::uint32_t message,
                                   std::uintptr_t wparam, std::intptr_t lparam,
                                   std::uint32_t patience_ms) {
  return Deliver({FakeEvent::Kind::Send, window, message, wparam, lparam, {}, patience_ms},
                 patience_ms);
}

Sent FakeDesktop::Deliver(FakeEvent event, std::uint32_t patience_ms) {
  events.push_back(event);
  if (on_send) on_send(event);
  Sent sent;
  sent.patience_ms = patience_ms;
  const WindowHandle window = event.window;
  // Checked after on_send, so a window the hook removed or hung counts as undelivered.
  if (!Exists(window) || windows_.at(window).hung || (times_out && times_out(event))) return sent;
  sent.delivered = true;
  // Here wparam is the item index and lparam an address from AllocateRemote. The rectangle goes
  // into that block for ReadRemote to fetch; if the bar, item or block is unknown, the message is
  // delivered but the answer is not set to 1.
  if (event.message == msg::kTbGetItemRect) {
    const auto bar = toolbar_rects.find(window);
    if (bar == toolbar_rects.end()) return sent;
    const auto rect = bar->second.find(static_cast<int>(event.wparam));
    if (rect == bar->second.end()) return sent;
    const auto block = remote_memory_.find(static_cast<RemoteAddress>(event.lparam));
    if (block == remote_memory_.end()) return sent;
    block->second = rect->second;
    sent.answer = 1;
  }
  return sent;
}

void FakeDesktop::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                       std::intptr_t lparam) {
  // Only recorded: the target is not looked up, and on_send does not run.
  events.push_back({FakeEvent::Kind::Post, window, message, wparam, lparam, {}});
}

MenuHandle FakeDesktop::GetMenu(WindowHandle window) {
  return Exists(window) ? windows_.at(window).menu : 0;
}

MenuHandle FakeDesktop::GetSubMenu(MenuHandle menu, int position) {
  const auto it = menus_.find(menu);
  if (it == menus_.end() || position < 0 || position >= static_cast<int>(it->second.size())) {
    return 0;
  }
  return it->second[position].submenu;
}

std::uint32_t FakeDesktop::GetMenuItemId(MenuHandle menu, int position) {
  const auto it = menus_.find(menu);
  if (it == menus_.end() || position < 0 || position >= static_cast<int>(it->second.size())) {
    // A missing item gives the same marker here as in GetMenuState, whereas GetSubMenu gives 0.
    return kMenuStateMissing;
  }
  return it->second[position].id;
}

std::uint32_t FakeDesktop::GetMenuState(MenuHandle menu, int position) {
  const auto it = menus_.find(menu);
  if (it == menus_.end() || position < 0 || position >= static_cast<int>(it->second.size())) {
    return kMenuStateMissing;
  }
  return it->second[position].state;
}

bool FakeDesktop::IsVisible(WindowHandle window) {
  return Exists(window) && windows_.at(window).visible;
}

std::uint32_t FakeDesktop::GetWindowProcessId(WindowHandle window) {
  return Exists(window) ? windows_.at(window).process_id : 0;
}

ProcessHandle FakeDesktop::OpenProcessForMemory(std::uint32_t process_id) {
  events.push_back({FakeEvent::Kind::OpenProcess, 0, 0, process_id, 0, {}});
  if (open_process_fails || process_id == 0) return 0;
  ++open_processes_;
  // Derived from the process id so tests can predict it: process 5 gives 0x7005. Failed attempts
  // are recorded but not counted.
  return 0x7000 + process_id;
}

RemoteAddress FakeDesktop::AllocateRemote(ProcessHandle process, std::size_t bytes) {
  events.push_back(
      {FakeEvent::Kind::Allocate, 0, 0, bytes, static_cast<std::intptr_t>(process), {}});
  if (allocate_fails || process == 0) return 0;
  ++remote_blocks_;
  // With the counter at its initial 0x100 the address is 0x10000 + 0x100 * 0x100 = 0x20000, and
  // the next one lies 0x100 further on. The block holds 16 bytes whatever size was asked for;
  // `bytes` is only recorded.
  const RemoteAddress address = 0x10000 + next_handle_++ * 0x100;
  remote_memory_[address] = {0, 0, 0, 0};
  return address;
}

bool FakeDesktop::ReadRemote(ProcessHandle process, RemoteAddress address, void* into,
                             std::size_t bytes) {
  events.push_back({FakeEvent::Kind::Read, 0, 0, bytes, static_cast<std::intptr_t>(address), {}});
  const auto block = remote_memory_.find(address);
  // The address must be the start of a live block, and at most its 16 bytes can be read.
  if (process == 0 || block == remote_memory_.end() || bytes > sizeof(block->second)) return false;
  std::memcpy(into, block->second.data(), bytes);
  return true;
}

void FakeDesktop::FreeRemote(ProcessHandle, RemoteAddress address) {
  events.push_back({FakeEvent::Kind::Free, 0, 0, 0, static_cast<std::intptr_t>(address), {}});
  // Freeing an unknown or already freed address is recorded but leaves the count alone.
  if (remote_memory_.erase(address) != 0) --remote_blocks_;
}

void FakeDesktop::CloseProcess(ProcessHandle process) {
  events.push_back(
      {FakeEvent::Kind::CloseProcess, 0, 0, 0, static_cast<std::intptr_t>(process), {}});
  // Handles are not matched to their opening, so closing one twice lowers the count twice.
  if (process != 0) --open_processes_;
}

std::uint32_t FakeDesktop::FindProcessByExeName(std::u16string_view exe_name) {
  if (snapshot_fails) return 0;
  const auto it = processes.find(std::u16string(exe_name));
  return it == processes.end() ? 0 : it->second;
}

bool FakeDesktop::FileExists(std::u16string_view path) {
  // Compares the path exactly, including case.
  return std::find(files.begin(), files.end(), path) != files.end();
}

void FakeDesktop::ShellOpen(std::u16string_view address) {
  events.push_back({FakeEvent::Kind::ShellOpen, 0, 0, 0, 0, std::u16string(address)});
}

void FakeDesktop::ShellExecuteOpen(std::u16string_view file, std::u16string_view parameters,
                                   std::u16string_view directory) {
  // Joined as file|parameters|directory; empty parts keep their bars, as in "a.exe||".
  std::u16string call(file);
  call += u'|';
  call += parameters;
  call += u'|';
  call += directory;
  events.push_back({FakeEvent::Kind::ShellExecute, 0, 0, 0, 0, call});
  // Thrown after recording, so the failed attempt still appears in the sequence.
  if (shell_execute_error) throw UserError(*shell_execute_error);
}

std::optional<std::u16string> FakeDesktop::ReadUserRegistryString(std::u16string_view key,
                                                                  std::u16string_view value) {
  // A failing key gives nullopt, a value that is merely absent an empty string. Key "A" with value
  // "B" is looked up as "A\B".
  if (registry_key_fails) return std::nullopt;
  std::u16string name(key);
  name += u'\\';
  name += value;
  const auto it = registry.find(name);
  return it == registry.end() ? std::u16string() : it->second;
}

}  // namespace spotwright::testing
