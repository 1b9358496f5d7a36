// winspool_probe PRINTER JOB: the spooler functions of the Windows host, cross-compiled for Windows and run
// under Wine by winspool_under_wine.sh. It checks that PRINTER is listed, sends the bytes of the file JOB
// to it as one raw job, and checks that a printer nobody installed is refused with Windows' message.
// Plain Win32 C++, like the code it drives. Prints what it saw; exit code 0 only when all holds.

#include "plugins/winspool_raw_printing.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<size_t>(std::max(length - 1, 0)));
    return result;
}

int fail(int code, const std::wstring& message)
{
    std::fwprintf(stderr, L"winspool_probe: %ls\n", message.c_str());
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return fail(2, L"usage: winspool_probe PRINTER JOB");
    const std::wstring printer = wide(argv[1]);

    std::wstring listError;
    const std::vector<std::wstring> printers = winspool_printing::listPrinterNames(&listError);
    for (const std::wstring& name : printers)
        std::wprintf(L"printer: %ls\n", name.c_str());
    if (std::find(printers.begin(), printers.end(), printer) == printers.end())
        return fail(3, L"not listed: " + printer + L" " + listError);

    std::ifstream file(argv[2], std::ios::binary);
    const std::vector<char> job((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
        return fail(4, L"job file unreadable");
    if (const auto error = winspool_printing::printRaw(printer, job.data(), job.size(), L"Ticket Brindovel POS"))
        return fail(5, L"job refused: " + *error);
    std::wprintf(L"sent: %zu bytes\n", job.size());

    const auto refusal = winspool_printing::printRaw(L"brindovel-no-such-printer", "x", 1, L"Ticket");
    if (!refusal || refusal->empty())
        return fail(6, L"a printer nobody installed was accepted");
    std::wprintf(L"refused: %ls\n", refusal->c_str());
    return 0;
}
