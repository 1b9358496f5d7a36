#pragma once
// The named channel "brindovel/printer" to a native Bluetooth printer driver, used by the settings
// screen. The desktop host registers no handler for it, so both calls fail with MissingPluginError
// ("MissingPluginException(No implementation found for method getBondedDevices on channel
// brindovel/printer)"); the settings screen writes that to the console. Receipts never use it.

#include <QList>
#include <QString>

struct BondedDevice {
    QString name;
    QString mac;
};

class MobilePrinterChannel {
public:
    static inline const QString kChannel = QStringLiteral("brindovel/printer");

    static QList<BondedDevice> getBondedDevices();
    static void printTest(const QString& mac);
};
