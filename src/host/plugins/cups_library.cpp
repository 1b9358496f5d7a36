/*
 * Opens libcups with dlopen and fills a CupsLibrary with the addresses of the functions raw
 * printing calls, once per process through a function-local static. If the library cannot be
 * opened or any one function is missing, the result is a French message. Every later get() then
 * returns null with that same message, so a failed load is never tried again.
 */
#include "plugins/cups_library.h"

#include <dlfcn.h>

#include <optional>

namespace {

struct Loaded {
    std::optional<CupsLibrary> library;
    QString error;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& function, QString* missing)
{
    // Only the first name that is not found is kept; later misses leave it unchanged, so the
    // message names a single function.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && missing->isEmpty())
        *missing = QString::fromLatin1(name);
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Never closed: the functions stay valid for the life of the process.
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QStringLiteral("Service d'impression indisponible : bibliothèque CUPS introuvable (%1)")
                           .arg(QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    CupsLibrary cups{};
    QString missing;
    // Every name is looked up, even after a miss; only the final check of missing decides the
    // outcome.
    resolve(handle, "httpConnect2", cups.httpConnect2, &missing);
    resolve(handle, "httpClose", cups.httpClose, &missing);
    resolve(handle, "httpSetTimeout", cups.httpSetTimeout, &missing);
    resolve(handle, "cupsServer", cups.cupsServer, &missing);
    resolve(handle, "ippPort", cups.ippPort, &missing);
    resolve(handle, "cupsEncryption", cups.cupsEncryption, &missing);
    resolve(handle, "cupsLastErrorString", cups.cupsLastErrorString, &missing);
    resolve(handle, "ippNewRequest", cups.ippNewRequest, &missing);
    resolve(handle, "ippAddStrings", cups.ippAddStrings, &missing);
    resolve(handle, "cupsDoRequest", cups.cupsDoRequest, &missing);
    resolve(handle, "ippDelete", cups.ippDelete, &missing);
    resolve(handle, "ippFindAttribute", cups.ippFindAttribute, &missing);
    resolve(handle, "ippFindNextAttribute", cups.ippFindNextAttribute, &missing);
    resolve(handle, "ippGetString", cups.ippGetString, &missing);
    resolve(handle, "cupsCreateJob", cups.cupsCreateJob, &missing);
    resolve(handle, "cupsStartDocument", cups.cupsStartDocument, &missing);
    resolve(handle, "cupsWriteRequestData", cups.cupsWriteRequestData, &missing);
    resolve(handle, "cupsFinishDocument", cups.cupsFinishDocument, &missing);
    resolve(handle, "cupsCancelJob2", cups.cupsCancelJob2, &missing);
    if (!missing.isEmpty()) {
        loaded.error = QStringLiteral("Service d'impression indisponible : fonction CUPS absente (%1)").arg(missing);
        return loaded;
    }
    // The library is stored only when all nineteen functions were found.
    loaded.library = cups;
    return loaded;
}

} // namespace

const CupsLibrary* CupsLibrary::get(QString* error)
{
    static const Loaded loaded = load(); // once, whichever thread asks first
    // error is written only on failure; on success the caller's string is left as it was.
    if (!loaded.library) {
        *error = loaded.error;
        return nullptr;
    }
    return &*loaded.library;
}
