/*
 * Keeps one handler per channel name and hands each call to it with the method name and the
 * arguments.
 */
#include "platform/native_channels.h"

void NativeChannels::setHandler(const QString& channel, Handler handler)
{
    // An empty handler removes the channel, so later calls fail as if no native implementation
    // existed.
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.erase(channel);
}

nlohmann::json NativeChannels::invoke(const QString& channel, const QString& method,
                                      const nlohmann::json& arguments) const
{
    const auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
        throw MissingPluginError(QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
                                     .arg(method, channel));
    }
    return it->second(method, arguments);
}
