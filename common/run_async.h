// The one way Spotwright runs work off the window's thread.
#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace spotwright {

// Starts work on a thread of its own, as RunAsync does; a part that starts threads takes one of
// these so that a test can make the start fail.
using ThreadStarter = std::function<bool(std::function<void()>)>;

// Runs `work` on a thread of its own and returns at once; nobody joins the thread, so the work
// must own, or share the ownership of, everything it uses, and must catch what it throws.
// False when no thread could be had: then the work has not run.
inline bool RunAsync(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace spotwright
