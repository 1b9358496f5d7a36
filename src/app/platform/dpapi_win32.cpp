/*
 * Wraps CryptProtectData and CryptUnprotectData for byte strings. Both point DATA_BLOBs at the
 * caller's string and at the fixed entropy, forbid any prompt to the user, and copy the system's
 * output into a std::string before wiping and freeing it.
 */
#include "dpapi_win32.h"

#ifdef _WIN32

#include <windows.h>
#include <wincrypt.h>

namespace dpapi {
namespace {

// Ties the protected bytes to this use: another program's DPAPI blob of the same user does not open here.
const char kEntropy[] = "brindovel api_token";

DATA_BLOB blobOf(const std::string& bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    // The blob only borrows the string's bytes, so the string must outlive the call. The
    // const_cast only meets the API's non-const pointer type.
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

DATA_BLOB entropyBlob()
{
    DATA_BLOB blob;
    // The terminating null is left out of the entropy bytes.
    blob.cbData = static_cast<DWORD>(sizeof kEntropy - 1);
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
    return blob;
}

std::string takeBlob(DATA_BLOB& blob)
{
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    // Wiped before LocalFree, which releases the API's output buffer, so clear bytes do not stay
    // in freed memory.
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

} // namespace

std::optional<std::string> protect(const std::string& clear)
{
    DATA_BLOB input = blobOf(clear);
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB output{};
    if (!CryptProtectData(&input, L"Brindovel POS", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return takeBlob(output);
}

std::optional<std::string> unprotect(const std::string& protectedBytes)
{
    DATA_BLOB input = blobOf(protectedBytes);
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return takeBlob(output);
}

} // namespace dpapi

#endif
