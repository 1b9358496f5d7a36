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
class QGridLayout;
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
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whole cart lines kept in view before the payment mode gets its room (a short panel keeps at
    // least one), and the most the payment mode leaves room for before it scrolls.
    static constexpr int kLinesBeforeOptions = 2;
    static constexpr int kLinesWanted = 4;
    // From these inner widths the lines are compact, and the table buttons share one row while the
    // figures and the pay button take their full sizes.
    static constexpr int kCompactLinesFrom = 360;
    static constexpr int kTableButtonsInOneRowFrom = 440;
    static constexpr int kSpacing = 4;

    QWidget* buildPaymentOptions();
    QWidget* buildAmountInputs();
    QWidget* buildTotals();
    QWidget* buildActions();
    QWidget* buildTableBanner();
    QWidget* buildTableButtons();
    void arrangeTableButtons(bool oneRow);
    // Sets the lines' share of the height: see kLinesWanted.
    void fitLinesArea();
    void keepConversionPlaces(bool conversion);
    static int heightOf(QWidget* widget, int width);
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
    QWidget* header_ = nullptr;
    QWidget* totals_ = nullptr;
    QWidget* amount_ = nullptr;
    QWidget* actions_ = nullptr;
    bool compactLines_ = false;
    bool narrow_ = false; // the figures and the pay button in their narrow sizes
    QGridLayout* tableButtonsGrid_ = nullptr;
    bool tableButtonsInOneRow_ = false;
    bool followLinesEnd_ = true; // the lines are kept scrolled to their end
    QPushButton* pay_;
    QFrame* tableBanner_;
    QLabel* tableLabel_;
    QWidget* tableButtons_;
    QPushButton* tables_;
    QPushButton* saveTable_;
    QPushButton* printOrder_;
};
