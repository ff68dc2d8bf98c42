// A block of memory in another process, for messages whose parameter must be an address
// there; released when it goes out of scope.
#pragma once

#include <windows.h>

namespace spotwright::wintool {

class RemoteBlock {
 public:
  RemoteBlock(HANDLE process, SIZE_T bytes)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBlock() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  void* Address() const { return address_; }

 private:
  HANDLE process_;
  void* address_;
};

}  // namespace spotwright::wintool
