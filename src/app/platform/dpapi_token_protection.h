#pragma once
// The session token as the preferences file keeps it on Windows: "brindovel-protected:dpapi:" and the
// Base64 of the token sealed by the user's data protection (dpapi_win32.h). Plain C++ over Win32, no
// Qt, so that the same code runs in the till and in a round-trip test cross-compiled with mingw-w64 and
// run under Wine. SecretProtection on Windows is a thin Qt face over these two functions.

#include "platform/protected_value_marker.h"

#include <optional>
#include <string>

namespace dpapi_token {

inline constexpr char kScheme[] = "dpapi:";

// The stored form of `clear` (UTF-8); nothing when Windows refuses to protect it.
std::optional<std::string> protect(const std::string& clear);

// `stored` in clear. A value without the marker was stored in clear by an earlier installation and
// comes back as it is; nothing when a marked value does not open (another scheme, another Windows user
// or machine, damaged text).
std::optional<std::string> unprotect(const std::string& stored);

} // namespace dpapi_token
