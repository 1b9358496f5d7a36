#pragma once
// The activity closure screen: the activity's figures, every cashier's summary, the active cashier's
// own count and the final closure. It draws ActivityClosurePageState and forwards taps to it; opened
// with pushForResult, it ends with the new activity's id (text) after a closure, or with nothing.
//
// The layout is wide from 900 pixels on: the path line shows, the figures sit in one row and the
// payment and counting panels side by side.
//
// The figures, panels and fields are built when the first figures arrive: until then the screen shows
// its spinner (or its load error) only.

#include "ui/back_guard.h"

#include <QString>
#include <QWidget>

class ActivityClosurePageState;
class AppBar;
class ProgressSpinner;
class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

class ActivityClosurePage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kMaxContentWidth = 1250;

    ActivityClosurePage(qint64 userId, QString activityId, QString currency, QWidget* parent = nullptr);

    ActivityClosurePageState& state() const { return *state_; }
    bool isWide() const { return wide_; }
    // Not while a count is saved or the closure runs: leaving would drop its outcome (the next
    // activity's id, the report's printing) half-way.
    bool mayGoBack() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildHeader();
    QWidget* buildFigures();
    QWidget* buildSummaryPanel();
    QWidget* buildPaymentPanel();
    QWidget* buildCountingPanel();
    QWidget* buildNoSalesPanel();
    QWidget* buildConfirmation();
    QWidget* buildInformation();
    QWidget* buildButtons();

    void render();
    void renderSummaries();
    void applyWidth();
    void cancel();
    void startFinalClosure();

    ActivityClosurePageState* state_;
    bool wide_ = false;
    bool widthApplied_ = false;
    int shownGeneration_ = -1;

    AppBar* bar_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr; // built with the first figures
    QLabel* loadErrorText_ = nullptr;

    QLabel* path_ = nullptr;
    QLabel* cashierName_ = nullptr;
    QLabel* matricule_ = nullptr;
    QLabel* startedAt_ = nullptr;
    QLabel* closingAt_ = nullptr;

    QGridLayout* figuresGrid_ = nullptr;
    QWidget* turnoverCard_ = nullptr;
    QWidget* salesCard_ = nullptr;
    QWidget* articlesCard_ = nullptr;
    QLabel* turnover_ = nullptr;
    QLabel* salesCount_ = nullptr;
    QLabel* articles_ = nullptr;

    QVBoxLayout* summaryCards_ = nullptr;
    QLabel* activityTotal_ = nullptr;

    QWidget* noSalesPanel_ = nullptr;
    QWidget* myPanels_ = nullptr;
    QBoxLayout* myPanelsLayout_ = nullptr;
    QLabel* cashCount_ = nullptr;
    QLabel* cashAmount_ = nullptr;
    QLabel* cardCount_ = nullptr;
    QLabel* cardAmount_ = nullptr;
    QLabel* paymentTotalCount_ = nullptr;
    QLabel* paymentTotalAmount_ = nullptr;

    QLabel* reference_ = nullptr;
    QLineEdit* amountField_ = nullptr;
    QPlainTextEdit* justificationField_ = nullptr;
    QLabel* resultStatus_ = nullptr;
    QLabel* resultValue_ = nullptr;
    QPushButton* saveButton_ = nullptr;

    QCheckBox* lastCashierBox_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    ProgressSpinner* closeSpinner_ = nullptr;
};
