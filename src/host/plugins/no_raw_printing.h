#pragma once
// Raw printing until the spooler plug-ins (CUPS, winspool) are in: no printer is listed and a job is
// refused with a clear message.

#include "platform/plugins.h"

class NoRawPrinting final : public RawPrinting {
public:
    QStringList listPrinters() override { return {}; }
    std::optional<QString> printRaw(const QString&, const QByteArray&) override
    {
        return QStringLiteral("Impression brute indisponible sur ce poste");
    }
};
