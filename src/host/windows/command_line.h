#pragma once
// The till's entry-point arguments from the Windows command line: split the way Windows splits it
// (CommandLineToArgvW), the program name left out, each argument in UTF-8. Plain Win32, no Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace windows_host {

// `text` in UTF-8; nothing when it is not valid UTF-16 (a lone surrogate, for instance).
std::optional<std::string> utf8FromWide(std::wstring_view text);

// The arguments of `commandLine` after the program name. An argument that does not convert becomes
// empty text, so the others keep their places; the list is empty when the line cannot be split.
std::vector<std::string> utf8ArgumentsOf(const wchar_t* commandLine);

// The same for this process's own command line (GetCommandLineW).
std::vector<std::string> utf8ProcessArguments();

} // namespace windows_host
