// UTF-8 <-> UTF-16 for log files, pipes and JSON.
#pragma once

#include <string>
#include <string_view>

namespace spotwright::standins {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace spotwright::standins
