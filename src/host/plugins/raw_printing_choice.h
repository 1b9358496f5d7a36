#pragma once
// The raw printing plug-in of this run: the demo's virtual printers when BRINDOVEL_VIRTUAL_PRINTERS
// names a folder, otherwise the system's spooler (winspool on Windows, CUPS elsewhere).

#include "platform/plugins.h"

#include <memory>

std::unique_ptr<RawPrinting> makeRawPrinting();
