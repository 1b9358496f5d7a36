#pragma once
// One cashier in the picker: a round avatar with the first letter of the name in upper case, the name
// and a chevron, painted as one button at least 64 pixels high.

#include <QAbstractButton>

class CaissierTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit CaissierTile(const QString& nom, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {360, 64}; }
    QSize minimumSizeHint() const override { return {200, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
