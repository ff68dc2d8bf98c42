// What Spotwright calls itself where others see it: in its reports to PSK Reporter and in its
// requests. The version is the project's one version (CMakeLists.txt).
#pragma once

#include "spotwright_version.h"

namespace spotwright {

inline constexpr char16_t kProgramId[] = u"Spotwright";
inline constexpr char16_t kProgramVersion[] = u"" SPOTWRIGHT_VERSION_TEXT;

}  // namespace spotwright
