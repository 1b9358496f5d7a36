#pragma once
// The Windows user's data protection (DPAPI): bytes only this Windows user on this machine can read
// back. Plain Win32 without Qt, so that the same file builds into the till on Windows and into a small
// round-trip test cross-compiled with mingw-w64 and run under Wine. Empty on other systems.

#include <optional>
#include <string>

namespace dpapi {

// Nothing when the system refuses.
std::optional<std::string> protect(const std::string& clear);
std::optional<std::string> unprotect(const std::string& protectedBytes);

} // namespace dpapi
