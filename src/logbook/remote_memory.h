// Owners for another process's handle and a scratch block in its memory, so both are given
// back on every path (unless the block is left to the process on purpose). Each reads as 0
// when opening or allocating failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "desktop/desktop.h"

namespace spotwright {

class RemoteProcess {
 public:
  RemoteProcess(Desktop& desktop, std::uint32_t process_id)
      : desktop_(desktop), handle_(desktop.OpenProcessForMemory(process_id)) {}
  ~RemoteProcess() {
    if (handle_ != 0) desktop_.CloseProcess(handle_);
  }
  RemoteProcess(const RemoteProcess&) = delete;
  RemoteProcess& operator=(const RemoteProcess&) = delete;

  ProcessHandle handle() const { return handle_; }

 private:
  Desktop& desktop_;
  ProcessHandle handle_;
};

class RemoteBlock {
 public:
  // Nothing is allocated when the process is not open.
  RemoteBlock(Desktop& desktop, const RemoteProcess& process, std::size_t bytes)
      : desktop_(desktop),
        process_(process.handle()),
        address_(process_ == 0 ? 0 : desktop.AllocateRemote(process_, bytes)) {}
  ~RemoteBlock() {
    if (address_ != 0) desktop_.FreeRemote(process_, address_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  RemoteAddress address() const { return address_; }

  // Leaves the block in the process for good: a request lent it that may still be writing into
  // it (one that timed out), and releasing it would let that write land in freed memory.
  void LeaveInProcess() { address_ = 0; }

 private:
  Desktop& desktop_;
  ProcessHandle process_;
  RemoteAddress address_;
};

}  // namespace spotwright
