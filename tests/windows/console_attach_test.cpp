// Where the host's developer lines go: the decision over a scripted system, then the real thing in
// child processes under Wine (started normally, under a debugger, with its output sent to a file).
// Built as a GUI program, like the till, so that Windows gives it no console of its own.
//
// Wine gives a GUI program started from a console that console at once, where Windows does not, so
// the "started from a console" road is followed with the scripted system only.

#include "check.h"
#include "windows/console_attach.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using windows_check::check;
using windows_host::ConsoleOutcome;

namespace {

class ScriptedConsole final : public windows_host::ConsoleSystem {
public:
    bool redirected = false;
    bool parentHasConsole = false;
    bool alreadyAttached = false;
    bool debugger = false;
    bool allocationWorks = true;
    std::string calls;

    bool outputRedirected() override { return redirected; }
    bool attachParentConsole(bool& already) override
    {
        calls += "attach ";
        already = alreadyAttached;
        return parentHasConsole;
    }
    bool debuggerPresent() override { return debugger; }
    bool allocateConsole() override
    {
        calls += "allocate ";
        return allocationWorks;
    }
    void reopenStandardStreams() override { calls += "reopen "; }
};

void checkDecisions()
{
    struct Case {
        const char* situation;
        void (*script)(ScriptedConsole&);
        ConsoleOutcome expected;
        const char* calls;
    };
    const Case cases[] = {
        {"output sent to a file or pipe", [](ScriptedConsole& s) { s.redirected = true; s.parentHasConsole = true; },
         ConsoleOutcome::KeptRedirectedOutput, ""},
        {"started from a console", [](ScriptedConsole& s) { s.parentHasConsole = true; },
         ConsoleOutcome::AttachedToParent, "attach reopen "},
        {"a console from the start", [](ScriptedConsole& s) { s.alreadyAttached = true; s.debugger = true; },
         ConsoleOutcome::AlreadyAttached, "attach "},
        {"under a debugger", [](ScriptedConsole& s) { s.debugger = true; },
         ConsoleOutcome::CreatedForDebugger, "attach allocate reopen "},
        {"under a debugger that cannot have a console", [](ScriptedConsole& s) { s.debugger = true; s.allocationWorks = false; },
         ConsoleOutcome::None, "attach allocate "},
        {"started normally", [](ScriptedConsole&) {}, ConsoleOutcome::None, "attach "},
    };
    for (const Case& c : cases) {
        ScriptedConsole system;
        c.script(system);
        const ConsoleOutcome outcome = windows_host::prepareConsole(system);
        check(outcome == c.expected, std::string(c.situation) + ": outcome " + std::to_string(int(outcome)));
        check(system.calls == c.calls, std::string(c.situation) + ": calls \"" + system.calls + "\"");
    }
}

bool hasConsole()
{
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    const bool console = GetConsoleMode(output, &mode) != FALSE;
    CloseHandle(output);
    return console;
}

// The child: prepares its console, writes a line on standard output, and exits with the outcome,
// plus 10 when it has a console afterwards.
int runChild()
{
    const ConsoleOutcome outcome = windows_host::prepareConsole();
    const bool written = std::printf("brindovel console line\n") > 0 && std::fflush(stdout) == 0;
    return 100 + int(outcome) + (hasConsole() ? 10 : 0) + (written ? 0 : 50);
}

struct Child {
    DWORD exitCode = 0;
    bool started = false;
};

// Runs this program as a child; `debug` runs it under this process as its debugger, `output` sends its
// standard output to that file.
Child runChildProcess(bool debug, HANDLE output)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --child";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Explicit standard handles: none unless a file is given, whatever this process has.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    Child child;
    child.started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, output != nullptr,
                                   debug ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr, nullptr, &startup, &process)
                    != FALSE;
    if (!child.started)
        return child;
    if (debug) {
        DEBUG_EVENT event{};
        while (WaitForDebugEvent(&event, 30000)) {
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            const bool firstChance = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
                                     && event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT;
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, firstChance ? DBG_EXCEPTION_NOT_HANDLED : DBG_CONTINUE);
            if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
                break;
        }
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &child.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return child;
}

void checkRealProcesses()
{
    FreeConsole(); // whatever started the test, the children's parent has no console

    const Child normal = runChildProcess(false, nullptr);
    check(normal.started && normal.exitCode == 100 + DWORD(ConsoleOutcome::None),
          "started normally, the till has no console: " + std::to_string(normal.exitCode));

    const Child debugged = runChildProcess(true, nullptr);
    check(debugged.started && debugged.exitCode == 110 + DWORD(ConsoleOutcome::CreatedForDebugger),
          "under a debugger, the till opens a console and writes there: " + std::to_string(debugged.exitCode));

    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"brindovel-console-test.txt";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const Child redirected = runChildProcess(false, file);
    CloseHandle(file);
    std::ifstream written(path.c_str());
    const std::string contents((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    written.close();
    DeleteFileW(path.c_str());
    check(redirected.started && redirected.exitCode % 10 == DWORD(ConsoleOutcome::KeptRedirectedOutput),
          "output sent to a file stays there: " + std::to_string(redirected.exitCode));
    check(contents == "brindovel console line\n", "the line reached the file: \"" + contents + "\"");
}

} // namespace

int main()
{
    if (__argc == 2 && std::string(__argv[1]) == "--child")
        return runChild();
    checkDecisions();
    checkRealProcesses();
    return windows_check::finish("console_attach_test");
}
