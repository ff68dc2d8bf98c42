/*
 * Sends messages whose lParam points to a structure, which the receiver can follow only if the
 * address is valid in its own process. Each function therefore copies the structure into a
 * RemoteBlock there, passes that address through SendTimed, and QueryIdealSize reads the answer
 * back out.
 */
#include "wintool/layout_messages_win.h"

#include <commctrl.h>

#include <cstdint>
#include <optional>

#include "common/handles_win.h"
#include "wintool/json_text.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

namespace {

// A block of `bytes` in the window's process, with the process opened to write and read it.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, SIZE_T bytes) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    process_.reset(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id));
    if (process_) block_.emplace(process_.get(), bytes);
  }
  // Must be true before the members below are used: they dereference block_, which stays empty
  // when the process could not be opened.
  bool reached() const { return block_ && block_->get() != nullptr; }
  LPARAM address() const { return reinterpret_cast<LPARAM>(block_->get()); }
  bool Write(const void* local, SIZE_T bytes) const {
    SIZE_T written = 0;
    return WriteProcessMemory(process_.get(), block_->get(), local, bytes, &written) &&
           written == bytes;
  }
  bool Read(void* local, SIZE_T bytes) const {
    SIZE_T got = 0;
    return ReadProcessMemory(process_.get(), block_->get(), local, bytes, &got) && got == bytes;
  }

 private:
  // Declared before block_, which is built on this handle: members are destroyed in reverse order,
  // so the handle outlives the block.
  KernelHandle process_;
  std::optional<RemoteMemory> block_;
};

}  // namespace

std::string QueryIdealSize(HWND button) {
  const RemoteBlock block(button, sizeof(SIZE));
  SIZE size = {};
  // The zeros are input too: a cx of 0 asks for the ideal width as well as the height.
  if (!block.reached() || !block.Write(&size, sizeof(size))) return {};
  const auto answer = SendTimed(button, BCM_GETIDEALSIZE, 0, block.address());
  if (!answer) return "timeout";
  if (*answer == 0 || !block.Read(&size, sizeof(size))) return "false";
  return JsonObject()
      .Add("cx", static_cast<std::int64_t>(size.cx))
      .Add("cy", static_cast<std::int64_t>(size.cy))
      .Text();
}

std::string SendDpiChanged(HWND window, UINT dpi) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  const RemoteBlock block(window, sizeof(RECT));
  if (!block.reached() || !block.Write(&rect, sizeof(rect))) return {};
  const auto answer =
      SendTimed(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), block.address(), 10000);
  return answer ? "true" : "timeout";
}

}  // namespace spotwright::wintool
