#pragma once
// Where the till's developer lines go. The till is a Windows GUI program, which gets no console of its
// own: started from a console it writes there, under a debugger it opens a console, otherwise it has
// none. Output that the starting process redirected to a file or a pipe stays where it was sent.
// Plain Win32, no Qt.

namespace windows_host {

enum class ConsoleOutcome {
    KeptRedirectedOutput, // standard output already went to a file or a pipe
    AttachedToParent,     // the console of the process that started the till
    AlreadyAttached,      // the process had a console from the start
    CreatedForDebugger,   // no parent console, a debugger present: a console of its own
    None,                 // started normally: no console
};

// What the decision needs from the system, so that it can be followed without a real console.
class ConsoleSystem {
public:
    virtual ~ConsoleSystem() = default;
    virtual bool outputRedirected() = 0;
    // AttachConsole(ATTACH_PARENT_PROCESS); `alreadyAttached` set when it failed because the process has
    // a console already.
    virtual bool attachParentConsole(bool& alreadyAttached) = 0;
    virtual bool debuggerPresent() = 0;
    virtual bool allocateConsole() = 0;
    // Points the standard output and error streams at the console.
    virtual void reopenStandardStreams() = 0;
};

ConsoleOutcome prepareConsole(ConsoleSystem& system);

// The same with this process's real console, which then shows UTF-8 (its code page is restored when
// the process ends).
ConsoleOutcome prepareConsole();

} // namespace windows_host
