#include "windows/key_route_win.h"

#include <utility>

namespace spotwright {

namespace {

// Only the window's thread takes messages that reach Spotwright's windows.
std::function<bool(MSG&)>& Route() {
  static std::function<bool(MSG&)> route;
  return route;
}

}  // namespace

void SetKeyRoute(std::function<bool(MSG& message)> route) { Route() = std::move(route); }

bool RouteKeys(MSG& message) {
  // A copy: the route may be replaced while it runs (the window it serves goes).
  const std::function<bool(MSG&)> route = Route();
  return route && route(message);
}

}  // namespace spotwright
