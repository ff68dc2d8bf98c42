// The one way back onto the window's thread. Work that ends elsewhere (a close step on its
// thread, a DX Summit answer) posts what is to happen next as a task; the tasks run on the
// window's thread, in the order they were posted, inside the guarded procedure of a
// message-only window, whenever that thread takes its messages (in the main loop or in a wait).
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "windows/message_boxes_win.h"

namespace spotwright {

class UiTasks {
 public:
  using Task = std::function<void()>;

  // For other threads: copyable, safe on any thread and after the UiTasks has gone (a task
  // posted then is dropped).
  class Poster {
   public:
    void Post(Task task) const;

   private:
    friend class UiTasks;
    struct Shared;
    explicit Poster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  // What a task throws goes to `boxes`.
  UiTasks(HINSTANCE instance, MessageBoxes& boxes);
  ~UiTasks();
  UiTasks(const UiTasks&) = delete;
  UiTasks& operator=(const UiTasks&) = delete;

  // The module its window belongs to, for the other message-only windows beside it.
  HINSTANCE instance() const { return instance_; }
  Poster poster() const { return Poster(shared_); }
  void Post(Task task) const { poster().Post(std::move(task)); }
  // Runs every task posted so far, here and now.
  void RunPending();
  // From now on nothing runs: the tasks waiting and those posted later are dropped.
  void Close();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportError(const std::string& text) { boxes_.Error(text); }

 private:
  HINSTANCE instance_;
  MessageBoxes& boxes_;
  std::shared_ptr<Poster::Shared> shared_;
};

}  // namespace spotwright
