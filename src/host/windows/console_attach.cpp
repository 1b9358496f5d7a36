/*
 * Decides where a GUI process's standard output goes and then points the C and C++ streams at the
 * chosen console. The decision asks RealConsole's Win32 calls in a fixed order: redirection first,
 * then the parent's console, then a console of its own, but only under a debugger. The
 * parameterless prepareConsole also switches a console in use to UTF-8 and restores the previous
 * code page at exit through a file-scope variable.
 */
#include "windows/console_attach.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <iostream>

namespace windows_host {
namespace {

class RealConsole final : public ConsoleSystem {
public:
    bool outputRedirected() override
    {
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        if (output == nullptr || output == INVALID_HANDLE_VALUE)
            return false;
        const DWORD type = GetFileType(output);
        // Only files and pipes count as redirection; a console (character type) or unknown handle
        // does not.
        return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
    }

    bool attachParentConsole(bool& alreadyAttached) override
    {
        if (AttachConsole(ATTACH_PARENT_PROCESS))
            return true;
        // AttachConsole fails with ERROR_ACCESS_DENIED when the process already has a console; any
        // other failure leaves the flag false.
        alreadyAttached = GetLastError() == ERROR_ACCESS_DENIED;
        return false;
    }

    bool debuggerPresent() override { return IsDebuggerPresent() != FALSE; }
    bool allocateConsole() override { return AllocConsole() != FALSE; }

    void reopenStandardStreams() override
    {
        FILE* stream = nullptr;
        const bool outputOpen = _wfreopen_s(&stream, L"CONOUT$", L"w", stdout) == 0;
        // When stderr cannot be reopened but stdout could, descriptor 2 becomes a copy of stdout,
        // so error output still reaches the console.
        if (_wfreopen_s(&stream, L"CONOUT$", L"w", stderr) != 0 && outputOpen)
            _dup2(_fileno(stdout), 2);
        std::ios::sync_with_stdio();
    }
};

} // namespace

ConsoleOutcome prepareConsole(ConsoleSystem& system)
{
    // This is checked first, so that output the starting process sent to a file or a pipe is never
    // taken over by a console.
    if (system.outputRedirected())
        return ConsoleOutcome::KeptRedirectedOutput;
    bool alreadyAttached = false;
    if (system.attachParentConsole(alreadyAttached)) {
        system.reopenStandardStreams();
        return ConsoleOutcome::AttachedToParent;
    }
    if (alreadyAttached)
        return ConsoleOutcome::AlreadyAttached;
    if (system.debuggerPresent() && system.allocateConsole()) {
        system.reopenStandardStreams();
        return ConsoleOutcome::CreatedForDebugger;
    }
    return ConsoleOutcome::None;
}

namespace {

UINT codePageBefore = 0;

void restoreCodePage() { SetConsoleOutputCP(codePageBefore); }

} // namespace

ConsoleOutcome prepareConsole()
{
    RealConsole console;
    const ConsoleOutcome outcome = prepareConsole(console);
    // The till writes UTF-8; a console shows it as such only in that code page. The console may be the
    // user's own (cmd), so its code page is given back when the till ends.
    if (outcome != ConsoleOutcome::KeptRedirectedOutput && outcome != ConsoleOutcome::None) {
        codePageBefore = GetConsoleOutputCP();
        if (codePageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
            std::atexit(restoreCodePage);
    }
    return outcome;
}

} // namespace windows_host
