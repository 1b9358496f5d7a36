#pragma once
// Where the till keeps its files: the per-user application-support folder (preferences, databases) and
// the user's documents folder (cached product images and logo).
//
// The environment variable BRINDOVEL_HOME moves both under one folder ("support" and "documents"), so
// that tests and the demo never touch a real user's files.

#include <QString>

class Folders {
public:
    virtual ~Folders() = default;
    virtual QString applicationSupport() const = 0;
    virtual QString documents() const = 0;
};

// Both folders under one root: what BRINDOVEL_HOME selects, and what tests use.
class FoldersUnder final : public Folders {
public:
    explicit FoldersUnder(QString root) : root_(std::move(root)) {}
    QString applicationSupport() const override { return root_ + QStringLiteral("/support"); }
    QString documents() const override { return root_ + QStringLiteral("/documents"); }

private:
    QString root_;
};

// The platform's standard folders, unless BRINDOVEL_HOME names another root.
class StandardFolders final : public Folders {
public:
    StandardFolders();
    QString applicationSupport() const override;
    QString documents() const override;

private:
    QString home_;
};
