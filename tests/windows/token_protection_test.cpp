// The session token's protection on Windows, through the format the preferences file keeps: a DPAPI
// round trip, a token stored in clear by an earlier installation, and stored values that must not open.

#include "check.h"
#include "platform/dpapi_token_protection.h"

#include <string>

using windows_check::check;

int main()
{
    const std::string token = "4a5a92bedd55d5906ff15649caa35556-\xC3\xA9t\xC3\xA9";
    const std::optional<std::string> stored = dpapi_token::protect(token);
    check(stored.has_value(), "the token is protected");
    if (stored) {
        check(stored->rfind("brindovel-protected:dpapi:", 0) == 0, "the stored form names its scheme: " + *stored);
        check(stored->find("4a5a92bedd55") == std::string::npos, "the stored form does not hold the token in clear");
        check(dpapi_token::unprotect(*stored) == token, "the stored form opens to the token");
        check(dpapi_token::protect(token) != stored, "two protections of one token differ");

        // Windows refuses a damaged blob; Wine's DPAPI does not check its signature, so ask only that
        // damaged text never gives the token back.
        std::string damaged = *stored;
        damaged[damaged.size() - 20] = damaged[damaged.size() - 20] == 'A' ? 'B' : 'A';
        check(dpapi_token::unprotect(damaged) != token, "a damaged stored form does not give the token back");
    }
    check(dpapi_token::protect("").has_value() && dpapi_token::unprotect(*dpapi_token::protect("")) == std::string(),
          "an empty token survives the round trip");

    // A value without the marker was stored in clear by an earlier installation.
    check(dpapi_token::unprotect("legacy-token-in-clear") == std::string("legacy-token-in-clear"),
          "a token stored in clear is accepted as it is");

    const char* refused[] = {
        "brindovel-protected:sodium:AAAA",            // another scheme: the Linux till's key file
        "brindovel-protected:dpapi:not base64!",      // not Base64
        "brindovel-protected:dpapi:QUJD",             // Base64 of bytes that are no DPAPI blob
        "brindovel-protected:dpapi:",                 // nothing sealed
        "brindovel-protected:dpapi:QUJDRA=",          // padding cut short
    };
    for (const char* value : refused)
        check(!dpapi_token::unprotect(value).has_value(), std::string("does not open: ") + value);

    return windows_check::finish("token_protection_test");
}
