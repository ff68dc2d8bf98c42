// The cluster node's password as Windows protects it for the current user (DPAPI): only the same
// user on the same machine can read it back, and the settings file never holds it in the clear.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// The password's text for [Cluster] Password ("dpapi:..."), nothing when Windows would not
// protect it.
std::optional<std::u16string> ProtectClusterPassword(std::u16string_view password);

// The password again, as the node takes it (UTF-8); nothing for a text that is not one this
// user's Windows protected (another user's, another machine's, edited, or in the clear).
std::optional<std::string> UnprotectClusterPassword(std::u16string_view sealed);

}  // namespace spotwright
