// Where every message loop of the window's thread (the main loop, the waits that take messages,
// the settings dialog's modal loop) hands each message first: the keys of Spotwright's windows
// and the keyboard's way through their controls, which the window procedures alone cannot give
// (a window sees its keys only after the loop has dispatched them).
#pragma once

#include <windows.h>

#include <functional>

namespace spotwright {

// The route of the window's thread (the only one that runs message loops); an empty one takes
// nothing.
void SetKeyRoute(std::function<bool(MSG& message)> route);

// True when the route took `message`: the loop then neither translates nor dispatches it.
bool RouteKeys(MSG& message);

}  // namespace spotwright
