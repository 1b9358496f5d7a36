#pragma once
// The cart panel, where a sale is finished: the cart lines with their controls, the totals, the payment
// mode, the currency handed over, the amount received with the change it gives, and the pay button.
// Beside the grid on a wide till, in a bottom sheet on a narrow one; either way it draws the till's
// state and forwards every tap to it.

#include <QFrame>

#include <vector>

class CartLineRow;
struct TillMoney;
class POSHomePageState;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

class CartPanel : public QFrame {
    Q_OBJECT
public:
    explicit CartPanel(POSHomePageState& state, QWidget* parent = nullptr);

    QLineEdit* receivedField() const { return received_; }
    QPushButton* payButton() const { return pay_; }

signals:
    void editPriceRequested(int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Full cart lines that stay in view however short the panel.
    static constexpr int kLinesInView = 2;

    QWidget* buildPaymentInputs();
    QWidget* buildTotals();
    QWidget* buildActions();
    void bringAmountIntoView();
    QWidget* buildTableBanner();
    QWidget* buildTableButtons();
    void renderTables();
    void render();
    void renderLines();
    // The errors, then the amount due in the other currency, the change or what is missing.
    void renderPaymentResults(const TillMoney& money);
    void pay();

    POSHomePageState& state_;
    QScrollArea* linesArea_;
    QWidget* lines_;
    QVBoxLayout* linesLayout_;
    QLabel* emptyCart_;
    std::vector<CartLineRow*> rows_;
    QLabel* subtotal_;
    QLabel* vat_;
    QLabel* total_;
    QButtonGroup* modes_;
    QRadioButton* cash_;
    QRadioButton* electronic_;
    QComboBox* currency_;
    QLabel* rate_;
    QLineEdit* received_;
    QLabel* receivedEquivalent_;
    QLabel* rateError_;
    QLabel* change_;
    QLabel* changeEquivalent_;
    QWidget* results_ = nullptr;
    QScrollArea* paymentScroll_ = nullptr;
    QPushButton* pay_;
    QFrame* tableBanner_;
    QLabel* tableLabel_;
    QWidget* tableButtons_;
    QPushButton* tables_;
    QPushButton* saveTable_;
    QPushButton* printOrder_;
};
