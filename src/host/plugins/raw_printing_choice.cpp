/*
 * Picks the raw printing plug-in at each call: a non-empty virtual printer folder variable wins,
 * otherwise the platform's spooler is used.
 */
#include "plugins/raw_printing_choice.h"

#include "plugins/virtual_printer_folder.h"

#ifdef _WIN32
#include "plugins/windows_raw_printing.h"
#else
#include "plugins/cups_raw_printing.h"
#endif

#include <QtGlobal>

std::unique_ptr<RawPrinting> makeRawPrinting()
{
    const QString virtualFolder = qEnvironmentVariable(VirtualPrinterFolder::kEnvironmentVariable);
    // An unset or empty variable falls through to the spooler.
    if (!virtualFolder.isEmpty())
        return std::make_unique<VirtualPrinterFolder>(virtualFolder);
#ifdef _WIN32
    return std::make_unique<WindowsRawPrinting>();
#else
    return std::make_unique<CupsRawPrinting>();
#endif
}
