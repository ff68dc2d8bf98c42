// Owners for the Win32 handles the stand-ins and tools hold.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace spotwright::standins {

struct KernelHandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
// A kernel object handle (file, process, snapshot).
using UniqueHandle = std::unique_ptr<void, KernelHandleCloser>;

inline UniqueHandle AdoptHandle(HANDLE handle) {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const {
    if (object != nullptr) DeleteObject(object);
  }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

struct RegistryKeyCloser {
  void operator()(HKEY key) const {
    if (key != nullptr) RegCloseKey(key);
  }
};
using UniqueRegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

struct LocalMemoryFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

// A menu not (yet) owned by a window; release() it once SetMenu hands it to one.
struct MenuDestroyer {
  void operator()(HMENU menu) const {
    if (menu != nullptr) DestroyMenu(menu);
  }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

}  // namespace spotwright::standins
