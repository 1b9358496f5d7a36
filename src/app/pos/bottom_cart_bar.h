#pragma once
// The bar under the grid of a narrow till: the cart icon with the number of lines, "Panier" (or the
// table being served, in orange), the line count, the sub-total, and "Voir", which opens the cart.

#include <QFrame>

class POSHomePageState;
class QLabel;
class QPushButton;

class BottomCartBar : public QFrame {
    Q_OBJECT
public:
    explicit BottomCartBar(POSHomePageState& state, QWidget* parent = nullptr);

signals:
    void openRequested();

private:
    void render();

    POSHomePageState& state_;
    QLabel* badge_;
    QLabel* title_;
    QLabel* count_;
    QLabel* total_;
};
