#pragma once
// The one entry point of the application library, as the host executable sees it. The host opens the
// window, loads the library from its data folder, resolves kBrindovelEntryPoint and calls it once with
// a BrindovelHost; the host then runs the event loop.

#include "platform/plugins.h"

class QWidget;

inline constexpr int kBrindovelHostAbi = 1;
inline constexpr const char* kBrindovelEntryPoint = "brindovel_app_main";

struct BrindovelHost {
    int abiVersion = kBrindovelHostAbi;
    QWidget* window = nullptr;              // the top-level window the application draws in
    int argumentCount = 0;                  // entry-point arguments, UTF-8, without the program name
    const char* const* arguments = nullptr;
    ConnectivityMonitor* connectivity = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    RawPrinting* rawPrinting = nullptr;
};

extern "C" {
// 0 when the application is up in the window; 1 (and a line on standard error) when it could not start.
typedef int (*BrindovelEntry)(const BrindovelHost* host);
}
