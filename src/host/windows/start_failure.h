#pragma once
// Tells the user why the till could not start. The till is a GUI program: started from the Start menu
// it has no console, so a line on standard error alone would leave the user with nothing on screen.
// Plain Win32, no Qt.

#include <string>

namespace windows_host {

// Writes `developerLine` on standard error and, unless standard error goes to a file or a pipe
// (a script reads it), shows `userMessage` in a message box until the user closes it. UTF-8 texts.
void reportStartFailure(const std::string& userMessage, const std::string& developerLine);

} // namespace windows_host
