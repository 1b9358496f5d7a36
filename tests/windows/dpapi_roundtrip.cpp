// Windows only (cross-compiled with mingw-w64, run under Wine by CTest): the user's data protection
// round trip used for the session token. Plain Win32 and the standard library, like the unit it tests.

#include "platform/dpapi_win32.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    const std::string token = "4a5a92bedd55d5906ff15649caa35556\xC3\xA9";
    const std::optional<std::string> sealed = dpapi::protect(token);
    check(sealed.has_value(), "protect succeeds");
    if (sealed) {
        check(sealed->find(token) == std::string::npos, "the protected bytes do not hold the token in clear");
        check(dpapi::unprotect(*sealed) == token, "unprotect gives the token back");
        check(dpapi::protect(token) != sealed, "two protections differ");
        // Windows refuses a damaged blob; Wine's DPAPI does not check the signature, so only ask that
        // damaged bytes never give the token back.
        std::string damaged = *sealed;
        damaged[damaged.size() - 30] = static_cast<char>(damaged[damaged.size() - 30] ^ 0x5A);
        check(dpapi::unprotect(damaged) != token, "damaged bytes do not give the token back");
    }
    check(!dpapi::unprotect("not a DPAPI blob").has_value(), "foreign bytes do not open");
    std::printf(failures == 0 ? "dpapi round trip: OK\n" : "dpapi round trip: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
