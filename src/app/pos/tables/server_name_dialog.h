#pragma once
// The question asked when a table is opened: "Nouvelle table", who serves it ("Serveur (optionnel)").
// One field (words capitalised as they are typed, focused at once, Enter accepts), one chip per server
// name already known (a tap accepts that name), "Annuler" and "Valider". It closes its overlay with the
// name, trimmed and possibly empty, or with a null value when cancelled.

#include <QStringList>
#include <QWidget>

class QLineEdit;

class ServerNameDialog : public QWidget {
    Q_OBJECT
public:
    explicit ServerNameDialog(const QStringList& knownServers, QWidget* parent = nullptr);

    // Each word begins with a capital letter.
    static QString capitaliseWords(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accept(const QString& name);

    QLineEdit* field_;
};
