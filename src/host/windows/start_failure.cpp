/*
 * Reports a start failure. The developer line always goes to standard error, flushed before
 * anything can block, and the user message appears in a message box unless a program reads
 * standard error. The UTF-8 message is widened by a pair of conversions, the first measuring and
 * the second filling.
 */
#include "windows/start_failure.h"

#include <windows.h>

#include <cstdio>

namespace windows_host {
namespace {

std::wstring wide(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

bool errorReadByAProgram()
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(error);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

} // namespace

void reportStartFailure(const std::string& userMessage, const std::string& developerLine)
{
    std::fprintf(stderr, "brindovel: %s\n", developerLine.c_str());
    std::fflush(stderr);
    if (errorReadByAProgram())
        return;
    MessageBoxW(nullptr, wide(userMessage).c_str(), L"Brindovel POS", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace windows_host
