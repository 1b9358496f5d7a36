/*
 * Writes the text as UTF-8 bytes, then a newline, then flushes so that nothing waits in the
 * buffer.
 */
#include "platform/console.h"

#include <cstdio>

namespace console {

void line(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace console
