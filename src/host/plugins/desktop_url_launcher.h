#pragma once
// The URL launcher plug-in: the user's default browser or chat application.

#include "platform/plugins.h"

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QString& url) override;
};
