/*
 * Converts UTF-16 text to UTF-8, refusing ill-formed input, and splits a command line the Windows
 * way. The arguments after the program name come back in UTF-8, in order.
 */
#include "windows/command_line.h"

#include <windows.h>
#include <shellapi.h>

namespace windows_host {

std::optional<std::string> utf8FromWide(std::wstring_view text)
{
    // An empty input must return here, because a zero length makes the conversion report 0, which
    // the check below reads as failure.
    if (text.empty())
        return std::string();
    const int wideLength = static_cast<int>(text.size());
    // This first call only measures the result; WC_ERR_INVALID_CHARS makes it fail on a lone
    // surrogate, which yields nothing.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, utf8.data(), length, nullptr,
                            nullptr)
        != length)
        return std::nullopt;
    return utf8;
}

std::vector<std::string> utf8ArgumentsOf(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i)
        utf8.push_back(utf8FromWide(arguments[i]).value_or(std::string()));
    // Frees the single block that CommandLineToArgvW allocated, after every argument has been
    // copied into a std::string.
    LocalFree(arguments);
    return utf8;
}

std::vector<std::string> utf8ProcessArguments() { return utf8ArgumentsOf(GetCommandLineW()); }

} // namespace windows_host
