#include "windows/ui_tasks_win.h"

#include <utility>

#include "windows/guarded.h"
#include "windows/window_procedure_win.h"

namespace spotwright {

namespace {

constexpr wchar_t kTasksClass[] = L"SpotwrightTasks";
constexpr UINT kRunTasks = WM_APP + 1;

}  // namespace

struct UiTasks::Poster::Shared {
  std::mutex mutex;
  std::deque<Task> tasks;
  HWND window = nullptr;  // null once closed
};

void UiTasks::Poster::Post(Task task) const {
  const std::lock_guard lock(shared_->mutex);
  if (shared_->window == nullptr) return;
  shared_->tasks.push_back(std::move(task));
  // One message stands for every task queued behind it.
  if (shared_->tasks.size() == 1) PostMessageW(shared_->window, kRunTasks, 0, 0);
}

UiTasks::UiTasks(HINSTANCE instance, MessageBoxes& boxes)
    : instance_(instance), boxes_(boxes), shared_(std::make_shared<Poster::Shared>()) {
  RegisterGuardedClass<UiTasks>(instance, kTasksClass);
  shared_->window = CreateWindowExW(0, kTasksClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, this);
}

UiTasks::~UiTasks() {
  // Kept here because Close clears the shared handle.
  HWND window = shared_->window;
  Close();
  if (window != nullptr) DestroyWindow(window);
}

void UiTasks::RunPending() {
  std::deque<Task> tasks;
  {
    const std::lock_guard lock(shared_->mutex);
    // The lock is held only for the swap, so a task may itself call Post; the emptied queue then
    // gets a new message.
    tasks.swap(shared_->tasks);
  }
  // A task may wait with messages, and so run tasks posted meanwhile: each is taken once.
  for (Task& task : tasks) {
    RunGuarded(task, [this](const std::string& text) { ReportError(text); });
  }
}

void UiTasks::Close() {
  const std::lock_guard lock(shared_->mutex);
  shared_->window = nullptr;
  shared_->tasks.clear();
}

LRESULT UiTasks::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunTasks) return DefWindowProcW(window, message, wparam, lparam);
  RunPending();
  return 0;
}

}  // namespace spotwright
