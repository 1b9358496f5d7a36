/*
 * Thin wrappers over platform::channels().invoke on the printer channel; the JSON answer is read
 * without assuming its shape.
 */
#include "services/printer/mobile_printer_channel.h"

#include "platform/platform.h"

QList<BondedDevice> MobilePrinterChannel::getBondedDevices()
{
    const nlohmann::json answer = platform::channels().invoke(kChannel, QStringLiteral("getBondedDevices"));
    QList<BondedDevice> devices;
    if (!answer.is_array())
        return devices;
    // A non-object entry is skipped, and a missing or non-string name or mac becomes an empty
    // string.
    for (const nlohmann::json& device : answer) {
        const auto text = [&device](const char* key) {
            const auto it = device.find(key);
            return it != device.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        if (device.is_object())
            devices.append({text("name"), text("mac")});
    }
    return devices;
}

void MobilePrinterChannel::printTest(const QString& mac)
{
    platform::channels().invoke(kChannel, QStringLiteral("printTest"), {{"mac", mac.toStdString()}});
}
