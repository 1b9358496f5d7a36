/*
 * Converts the session token between clear text and its stored form on Windows. protect seals the
 * bytes with dpapi::protect and writes the marker, then the scheme, then the sealed bytes in
 * Base64; unprotect undoes those steps in reverse order. The Base64 coder is written here so the
 * code needs no Qt. On other systems the file compiles to nothing.
 */
#include "platform/dpapi_token_protection.h"

#ifdef _WIN32

#include "platform/dpapi_win32.h"

#include <array>
#include <cstdint>

namespace dpapi_token {
namespace {

// The Base64 alphabet: a character's index is its 6-bit value.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes)
{
    std::string text;
    // Each started group of three bytes yields four characters: 4 bytes reserve (4+2)/3*4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        // A short last group is padded: one byte left gives two '=', two bytes left give one '='.
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

// Strict: padded groups of four, nothing outside the alphabet, nothing after the padding.
std::optional<std::string> fromBase64(const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // The reverse table is rebuilt on each call. -1 marks any byte outside the alphabet, including
    // '=' met before the last group.
    std::array<int, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted only in the last group. "ab=c" counts one '=' in the third place and
        // is rejected on the next line.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        if (padding == 1 && text[i + 2] == '=')
            return std::nullopt;
        std::uint32_t group = 0;
        for (int j = 0; j < 4 - padding; ++j) {
            const int value = values[static_cast<unsigned char>(text[i + j])];
            if (value < 0)
                return std::nullopt;
            group |= static_cast<std::uint32_t>(value) << (18 - 6 * j);
        }
        // Two padding characters leave one byte, one leaves two, and none leaves three.
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

std::optional<std::string> protect(const std::string& clear)
{
    const std::optional<std::string> sealed = dpapi::protect(clear);
    if (!sealed)
        return std::nullopt;
    return std::string(kProtectedValueMarker) + kScheme + base64(*sealed);
}

std::optional<std::string> unprotect(const std::string& stored)
{
    // An unmarked value comes back unchanged, as a token stored in clear.
    if (!startsWith(stored, kProtectedValueMarker))
        return stored;
    // sizeof minus one leaves out the array's terminating null, giving the marker's length.
    const std::string payload = stored.substr(sizeof kProtectedValueMarker - 1);
    if (!startsWith(payload, kScheme))
        return std::nullopt;
    const std::optional<std::string> sealed = fromBase64(payload.substr(sizeof kScheme - 1));
    // Bad Base64 or an empty sealed blob yields nothing before Windows is asked.
    if (!sealed || sealed->empty())
        return std::nullopt;
    return dpapi::unprotect(*sealed);
}

} // namespace dpapi_token

#endif
