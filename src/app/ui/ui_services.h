#pragma once
// How states reach the window without knowing its widgets: the navigator, the message bars and the
// dialogs. The application root installs the real ones; tests install their own.

#include "ui/dialog_host.h"
#include "ui/message_host.h"
#include "ui/navigator.h"

namespace ui {

struct Services {
    Navigator* navigator = nullptr;
    MessageHost* messages = nullptr;
    DialogHost* dialogs = nullptr;
};

// Replaces the installed services; returns the previous ones.
Services install(Services services);

// Each fails loudly (AppError) when nothing was installed.
Navigator& navigator();
MessageHost& messages();
DialogHost& dialogs();

} // namespace ui
