#pragma once
// The command line of the back office.

#include "admin/fault_plan.h"
#include "store/demo_seed.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

struct BackofficeOptions {
    quint16 port = 0;               // 0: any free port
    QString portFile;               // written once listening, when given
    QString dataFolder;             // empty: a fresh temporary folder, removed at exit
    SeedOptions seed;
    QList<FaultRule> faults;
    bool quiet = false;
};

struct HelpRequested {
    QString text;
};

// The options, the help text when --help was asked for, or the error to report.
std::variant<BackofficeOptions, HelpRequested, QString> parseBackofficeOptions(const QStringList& arguments);
