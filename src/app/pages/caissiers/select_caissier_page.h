#pragma once
// The cashier picker: "Qui prend la caisse ?", one tile per active cashier (a round avatar with the
// name's first letter, the name, a chevron), the code pad dialog on a tap. Pushed for a result, it
// finishes with true once a cashier is chosen, false when closed (close button only when `canClose`).

#include <QWidget>

class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class SelectCaissierPageState;

class SelectCaissierPage : public QWidget {
    Q_OBJECT
public:
    explicit SelectCaissierPage(bool canClose, QWidget* parent = nullptr);

    SelectCaissierPageState& state() const { return *state_; }

private:
    void render();
    void fillTiles();

    SelectCaissierPageState* state_;
    QToolButton* close_;
    QStackedLayout* body_;
    QWidget* tilesPage_;
    QVBoxLayout* tiles_;
};
