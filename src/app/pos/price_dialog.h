#pragma once
// The content of the "Modifier le prix" dialog: one numeric field and the buttons "Annuler" and
// "Valider". It closes the dialog that holds it with the typed text, or with nothing when cancelled;
// Enter validates.

#include <QWidget>

class QLineEdit;

class PriceDialog : public QWidget {
    Q_OBJECT
public:
    explicit PriceDialog(const QString& initialText, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field_;
};
