#pragma once
// The application library in the executable's "data" folder, loaded at run time.

#include "app_entry.h"

#include <QLibrary>
#include <QString>

class ApplicationLibrary {
public:
    // data/libapp.so on Linux, data/app.dll on Windows, beside the executable.
    static QString expectedPath();

    // Loads the library and finds its entry point; on failure, error() says why.
    bool load();
    BrindovelEntry entry() const { return entry_; }
    const QString& error() const { return error_; }

private:
    QLibrary library_;
    BrindovelEntry entry_ = nullptr;
    QString error_;
};
