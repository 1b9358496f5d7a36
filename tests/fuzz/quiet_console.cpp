// The developer console of the fuzz run: the bridge writes a line per refusal, and a hundred thousand
// flushed lines would cost the run more than the parsing it is there to check.

#include "platform/console.h"

namespace console {

void line(const QString&) {}

} // namespace console
