#pragma once
// The developer console: one line per call on standard output, UTF-8, flushed at once so that lines
// from a crashing till are not lost. The diagnostic log for users is DebugLogService, not this.

#include <QString>

namespace console {
void line(const QString& text);
}
