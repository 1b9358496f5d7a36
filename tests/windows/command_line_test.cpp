// The host's entry-point arguments: the Windows command line split as Windows splits it, the program
// name left out, every argument in UTF-8, non-ASCII text included; and the same for a real process
// started with such a command line.

#include "check.h"
#include "windows/command_line.h"

#include <windows.h>

#include <string>
#include <vector>

using windows_check::check;

namespace {

using Arguments = std::vector<std::string>;

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The child: its second argument must come out of its own command line as the UTF-8 bytes whose hex
// is its first.
int runChild()
{
    const Arguments arguments = windows_host::utf8ProcessArguments();
    return arguments.size() == 3 && hex(arguments[2]) == arguments[1] ? 0 : 1;
}

DWORD runSelf(std::wstring commandTail)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + commandTail;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1000;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 1001;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

} // namespace

int main()
{
    if (windows_host::utf8ProcessArguments().size() == 3 && windows_host::utf8ProcessArguments()[0] == "--child")
        return runChild();

    struct Case {
        const wchar_t* commandLine;
        Arguments expected;
    };
    const Case cases[] = {
        {L"brindovel.exe --site-root=http://caf\u00e9.example", {"--site-root=http://caf\xC3\xA9.example"}},
        {L"\"C:\\Program Files\\Brindovel\\brindovel.exe\" \"Snack-Bar Le Baobab Dor\u00e9\" x",
         {"Snack-Bar Le Baobab Dor\xC3\xA9", "x"}},
        // Outside the Basic Multilingual Plane (a surrogate pair) and CJK.
        {L"brindovel.exe \U0001F600 \u65E5\u672C", {"\xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        {L"brindovel.exe \"a\\\"b\" c\\\\d", {"a\"b", "c\\\\d"}},
        {L"brindovel.exe \"\"", {""}},
        {L"brindovel.exe", {}},
    };
    for (const Case& c : cases) {
        const Arguments actual = windows_host::utf8ArgumentsOf(c.commandLine);
        check(actual == c.expected, "arguments of " + windows_host::utf8FromWide(c.commandLine).value_or("?"));
    }

    // A lone surrogate is not text: that argument becomes empty, the others keep their places.
    const wchar_t loneSurrogate[] = {L'x', L' ', L'a', 0xD800, L'b', L' ', L'c', 0};
    check(windows_host::utf8ArgumentsOf(loneSurrogate) == Arguments{"", "c"},
          "an argument that is not valid UTF-16 becomes empty");
    check(!windows_host::utf8FromWide(std::wstring(1, wchar_t(0xDC00))).has_value(), "a lone low surrogate is refused");
    check(windows_host::utf8FromWide(L"") == std::string(), "empty text converts to empty text");

    const std::string text = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    const std::string expectedHex = hex(text);
    check(runSelf(L"--child " + std::wstring(expectedHex.begin(), expectedHex.end()) + L" \"Caf\u00e9 \u65E5\u672C \U0001F600\"") == 0,
          "a process started with non-ASCII arguments reads them as UTF-8");

    return windows_check::finish("command_line_test");
}
