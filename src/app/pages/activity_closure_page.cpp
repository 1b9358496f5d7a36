/*
 * Shows the closure of one activity and forwards every input to ActivityClosurePageState, which
 * owns the data and the rules. The constructor builds a three-page stack (spinner, load error with
 * retry, scrolled content) and queues the first load. Each `changed` signal from the state calls
 * render, which picks the page, builds the content once on the first data, then copies the state
 * into labels and fields. The amount, justification and last-cashier inputs push their values to
 * the state; render writes values back only where they differ, and blocks signals where a write
 * would echo. applyWidth rearranges the figure cards and panels when the width crosses kWideFrom.
 */
#include "pages/activity_closure_page.h"

#include "pages/activity_closure_page_state.h"
#include "pages/activity_widgets.h"
#include "ui/app_bar.h"
#include "ui/centred.h"
#include "ui/guarded_call.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace activity_widgets;

namespace {

// Primary buttons are raised and secondary ones flat; every button is at least a touch target
// high.
QPushButton* button(const QString& label, const QString& objectName, bool primary)
{
    auto* pushButton = new QPushButton(label);
    pushButton->setObjectName(objectName);
    pushButton->setMinimumHeight(theme::kTouchTarget);
    pushButton->setFlat(!primary);
    pushButton->setCursor(Qt::PointingHandCursor);
    return pushButton;
}

// A figure card: a title, a large value.
QWidget* figureCard(const QString& title, QLabel** value, const QString& objectName)
{
    // card returns the frame and fills `layout`; the value label goes back through the out-pointer
    // so render can update it later.
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout);
    layout->addWidget(sectionTitle(title));
    *value = text(QString(), 26, QFont::Bold, objectName);
    layout->addWidget(*value);
    return frame;
}

} // namespace

// state_ is parented to the page, so it is deleted with the page; the currency it holds is read
// later for the amount suffix.
ActivityClosurePage::ActivityClosurePage(qint64 userId, QString activityId, QString currency, QWidget* parent)
    : QWidget(parent), state_(new ActivityClosurePageState(userId, std::move(activityId), std::move(currency), this))
{
    setObjectName(QStringLiteral("activityClosurePage"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector targets the page's object name, so only the page itself gets the navy
    // background, not every child.
    setStyleSheet(QStringLiteral("#activityClosurePage { background: %1; }").arg(theme::navyDeep.name())
                  + activityStyleSheet());

    bar_ = new AppBar(QStringLiteral("Clôture de l’activité"));
    bar_->setSubtitle(QStringLiteral("Mode manuel · Brindovel POS"));
    // The back arrow goes through cancel, which refuses to leave while the state is busy.
    connect(bar_, &AppBar::backRequested, this, &ActivityClosurePage::cancel);

    auto* spinner = new ProgressSpinner(Qt::white);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));

    auto* errorPage = new QWidget;
    auto* errorLayout = new QVBoxLayout(errorPage);
    errorLayout->addStretch();
    auto* errorIcon = new QLabel(icons::glyph(QStringLiteral("error_outline")));
    errorIcon->setFont(icons::font(56));
    errorIcon->setAlignment(Qt::AlignCenter);
    setTone(errorIcon, Tone::Negative);
    loadErrorText_ = text(QString(), 16, QFont::Normal, QStringLiteral("loadErrorText"));
    loadErrorText_->setAlignment(Qt::AlignCenter);
    auto* retry = button(QStringLiteral("Réessayer"), QStringLiteral("retryButton"), true);
    // Retry reloads inside runGuarded, which catches what the load raises; the state's `changed`
    // signal then brings render back to the spinner or the content.
    ui::connectSafely(retry, &QPushButton::clicked, this, QStringLiteral("Clôture : Réessayer"), [this] {
        runGuarded(QStringLiteral("Clôture : Réessayer"), [this] { state_->loadData(); });
    });
    errorLayout->addWidget(errorIcon);
    errorLayout->addWidget(loadErrorText_);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("closureScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);

    // Page indices are fixed by this insertion order: 0 is the spinner, 1 the error, 2 the scroll
    // area, and render selects them by number.
    body_ = new QStackedLayout;
    body_->addWidget(ui::centred({spinner}));
    body_->addWidget(errorPage);
    body_->addWidget(scroll_);

    AppBar::layOutScreen(this, bar_, body_);

    // Every state change redraws the whole page; the rebuild of summary cards is limited by the
    // load generation in renderSummaries.
    connect(state_, &ActivityClosurePageState::changed, this, &ActivityClosurePage::render);
    // When the state asks, whichever child holds focus, if any, loses it.
    connect(state_, &ActivityClosurePageState::focusReleaseRequested, this, [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    });
    // A completed closure leaves the screen through the navigator, handing the new activity id
    // back to the screen below.
    connect(state_, &ActivityClosurePageState::closed, this, [this](const QString& newActivityId) {
        ui::navigator().finish(this, newActivityId);
    });
    // Draws the state as it is before any load, which picks one of the stacked pages immediately.
    render();
    // Loaded once the screen is up, so its first frame is the spinner rather than nothing.
    ui::callSafelyLater(state_, QStringLiteral("Clôture : chargement"), [state = state_] {
        runGuarded(QStringLiteral("Clôture : chargement"), [state] { state->loadData(); });
    });
}

// --- Building the content once -------------------------------------------------------------------

QWidget* ActivityClosurePage::buildContent()
{
    // The column is capped at kMaxContentWidth; its bottom margin is twice the spacing, leaving
    // room below the buttons.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("closureContent"));
    column->setMaximumWidth(kMaxContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(theme::kSpacing, theme::kSpacing, theme::kSpacing, theme::kSpacing * 2);
    layout->setSpacing(theme::kSpacing);

    path_ = note(QStringLiteral("Accueil  ›  Clôture de l’activité"));
    path_->setObjectName(QStringLiteral("closurePath"));
    layout->addWidget(path_);
    layout->addWidget(buildHeader());
    layout->addWidget(buildFigures());
    layout->addWidget(buildSummaryPanel());

    // The no-sales panel and the payment and counting panels are both added; render shows exactly
    // one of them, depending on the current cashier's sales count.
    noSalesPanel_ = buildNoSalesPanel();
    layout->addWidget(noSalesPanel_);
    myPanels_ = new QWidget;
    myPanelsLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, myPanels_);
    myPanelsLayout_->setContentsMargins(0, 0, 0, 0);
    myPanelsLayout_->setSpacing(theme::kSpacing);
    // When the panels sit side by side, payment and counting share the width 6 to 5.
    myPanelsLayout_->addWidget(buildPaymentPanel(), 6);
    myPanelsLayout_->addWidget(buildCountingPanel(), 5);
    layout->addWidget(myPanels_);

    layout->addWidget(buildConfirmation());
    layout->addWidget(buildInformation());
    layout->addWidget(buildButtons());
    layout->addStretch();

    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);
    return holder;
}

QWidget* ActivityClosurePage::buildHeader()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("closureHeader"));
    auto* row = new QHBoxLayout;
    auto* cashier = new QVBoxLayout;
    cashier->addWidget(sectionTitle(QStringLiteral("CAISSIER QUI EFFECTUE LA CLÔTURE")));
    cashierName_ = text(QString(), 20, QFont::Bold, QStringLiteral("cashierName"));
    matricule_ = text(QString(), 14, QFont::Normal, QStringLiteral("cashierMatricule"));
    cashier->addWidget(cashierName_);
    cashier->addWidget(matricule_);
    auto* period = new QVBoxLayout;
    period->addWidget(sectionTitle(QStringLiteral("PÉRIODE DE L’ACTIVITÉ")));
    startedAt_ = text(QString(), 14, QFont::Normal, QStringLiteral("activityStart"));
    closingAt_ = text(QString(), 14, QFont::Normal, QStringLiteral("activityClosing"));
    period->addWidget(startedAt_);
    period->addWidget(closingAt_);
    row->addLayout(cashier, 1);
    row->addLayout(period, 1);
    row->addWidget(badge(QStringLiteral("En cours"), Tone::Info, QStringLiteral("inProgressBadge")), 0, Qt::AlignTop);
    layout->addLayout(row);
    return frame;
}

QWidget* ActivityClosurePage::buildFigures()
{
    auto* holder = new QWidget;
    // The three cards are created here but not placed; applyWidth puts them in the grid, and
    // render calls it right after buildContent.
    figuresGrid_ = new QGridLayout(holder);
    figuresGrid_->setContentsMargins(0, 0, 0, 0);
    figuresGrid_->setSpacing(theme::kSpacing);
    turnoverCard_ = figureCard(QStringLiteral("Chiffre d’affaires total de l’activité"), &turnover_,
                               QStringLiteral("activityTurnover"));
    salesCard_ = figureCard(QStringLiteral("Ventes de toute l’activité"), &salesCount_, QStringLiteral("activitySales"));
    articlesCard_ = figureCard(QStringLiteral("Articles vendus"), &articles_, QStringLiteral("activityArticles"));
    return holder;
}

QWidget* ActivityClosurePage::buildSummaryPanel()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("summaryPanel"));
    layout->addWidget(sectionTitle(QStringLiteral("BILAN INDIVIDUEL PAR CAISSIER")));
    layout->addWidget(note(QStringLiteral(
        "Le montant compté par chaque caissier est comparé à son chiffre d’affaires total (espèces + Mobile "
        "Money/Carte). Un surplus ne compense jamais le manque d’un autre.")));
    // renderSummaries empties and refills this layout once per load generation.
    summaryCards_ = new QVBoxLayout;
    summaryCards_->setSpacing(theme::kSpacing / 2);
    layout->addLayout(summaryCards_);
    activityTotal_ = text(QString(), 15, QFont::DemiBold, QStringLiteral("activityTotalLine"));
    layout->addWidget(activityTotal_);
    return frame;
}

QWidget* ActivityClosurePage::buildPaymentPanel()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("paymentPanel"));
    layout->addWidget(sectionTitle(QStringLiteral("DÉTAIL PAR MODE DE PAIEMENT")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(theme::kSpacing);
    const auto head = [](const QString& value) {
        QLabel* label = note(value);
        label->setWordWrap(false);
        return label;
    };
    grid->addWidget(head(QStringLiteral("Mode de paiement")), 0, 0);
    grid->addWidget(head(QStringLiteral("Nombre")), 0, 1, Qt::AlignRight);
    grid->addWidget(head(QStringLiteral("Montant")), 0, 2, Qt::AlignRight);
    // Each call adds one table row: a label in column 0, then count and amount labels whose
    // pointers are stored in the page members.
    const auto row = [&](int index, const QString& label, QLabel** count, QLabel** amount, const QString& name,
                         QFont::Weight weight) {
        grid->addWidget(text(label, 15, weight), index, 0);
        *count = text(QString(), 15, weight, name + QStringLiteral("Count"));
        *amount = text(QString(), 15, weight, name + QStringLiteral("Amount"));
        // Figures stay on one line: the label column gives way instead.
        (*count)->setWordWrap(false);
        (*amount)->setWordWrap(false);
        (*count)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*amount)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(*count, index, 1);
        grid->addWidget(*amount, index, 2);
    };
    // Row 0 holds the headings, so the data rows are 1 to 3, with the total row in bold.
    row(1, QStringLiteral("Espèces"), &cashCount_, &cashAmount_, QStringLiteral("cash"), QFont::Normal);
    row(2, QStringLiteral("Mobile Money / Carte"), &cardCount_, &cardAmount_, QStringLiteral("card"), QFont::Normal);
    row(3, QStringLiteral("Total de l’activité"), &paymentTotalCount_, &paymentTotalAmount_,
        QStringLiteral("paymentTotal"), QFont::Bold);
    // Only the label column stretches, so the number columns keep their natural width.
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    layout->addWidget(note(QStringLiteral("Les montants sont calculés à partir des modes de paiement enregistrés localement.")));
    layout->addStretch();
    return frame;
}

QWidget* ActivityClosurePage::buildCountingPanel()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("countingPanel"));
    layout->addWidget(sectionTitle(QStringLiteral("COMPTAGE DU MONTANT TOTAL ENCAISSÉ")));
    layout->addWidget(note(QStringLiteral(
        "Saisis le montant total réellement reçu par ce caissier, en additionnant les espèces et les paiements "
        "Mobile Money/Carte. Compare ce montant au chiffre d’affaires total de ses ventes. Ce bilan individuel ne "
        "clôture pas l’activité.")));

    QVBoxLayout* referenceLayout = nullptr;
    QFrame* referenceBox = card(&referenceLayout, QStringLiteral("referenceBox"));
    referenceLayout->addWidget(sectionTitle(QStringLiteral("CHIFFRE D’AFFAIRES TOTAL SELON TES VENTES")));
    reference_ = text(QString(), 24, QFont::Bold, QStringLiteral("referenceAmount"));
    referenceLayout->addWidget(reference_);
    referenceLayout->addWidget(note(QStringLiteral("Ce total inclut les espèces et les paiements Mobile Money/Carte.")));
    layout->addWidget(referenceBox);

    layout->addWidget(text(QStringLiteral("Montant total compté/reçu par ce caissier"), 14, QFont::DemiBold));
    auto* amountRow = new QHBoxLayout;
    amountField_ = new QLineEdit;
    amountField_->setObjectName(QStringLiteral("amountField"));
    amountField_->setPlaceholderText(QStringLiteral("Ex. : 1200000"));
    amountField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountField_->setMinimumHeight(theme::kTouchTarget);
    amountField_->setFont(theme::font(18));
    auto* suffix = text(state_->currency(), 16, QFont::DemiBold, QStringLiteral("amountSuffix"));
    suffix->setWordWrap(false);
    amountRow->addWidget(amountField_, 1);
    amountRow->addWidget(suffix);
    layout->addLayout(amountRow);
    // textEdited fires only on user edits, not on setText, so render writing the state's text back
    // does not loop into the state again.
    ui::connectSafely(amountField_, &QLineEdit::textEdited, state_, QStringLiteral("Clôture : montant compté"),
                      [state = state_](const QString& text) { state->setAmountText(text); });

    QVBoxLayout* resultLayout = nullptr;
    QFrame* resultBox = card(&resultLayout, QStringLiteral("resultBox"));
    resultStatus_ = text(QString(), 13, QFont::Bold, QStringLiteral("resultStatus"));
    resultValue_ = text(QString(), 28, QFont::Bold, QStringLiteral("resultValue"));
    resultLayout->addWidget(resultStatus_);
    resultLayout->addWidget(resultValue_);
    resultLayout->addWidget(note(QStringLiteral("Montant compté − chiffre d’affaires total du caissier")));
    layout->addWidget(resultBox);

    layout->addWidget(text(QStringLiteral("Justification (obligatoire en cas d’écart)"), 14, QFont::DemiBold));
    justificationField_ = new QPlainTextEdit;
    justificationField_->setObjectName(QStringLiteral("justificationField"));
    justificationField_->setPlaceholderText(QStringLiteral("Explique l’écart constaté, le cas échéant…"));
    justificationField_->setTabChangesFocus(true);
    // The justification box is between three and five lines tall, plus 16 px of padding.
    const int lineHeight = justificationField_->fontMetrics().lineSpacing();
    justificationField_->setMinimumHeight(lineHeight * 3 + 16);
    justificationField_->setMaximumHeight(lineHeight * 5 + 16);
    layout->addWidget(justificationField_);
    // textChanged also fires on setPlainText, which is why render blocks this field's signals when
    // it writes the text back.
    ui::connectSafely(justificationField_, &QPlainTextEdit::textChanged, this, QStringLiteral("Clôture : justification"),
                      [this] { state_->setJustificationText(justificationField_->toPlainText()); });

    saveButton_ = button(QStringLiteral("Enregistrer le bilan de ce caissier"), QStringLiteral("saveCountButton"), true);
    // runGuarded returns the failure text when saving throws, and that text is shown as a message
    // instead of being lost.
    ui::connectSafely(saveButton_, &QPushButton::clicked, this, QStringLiteral("Clôture : enregistrement du bilan"), [this] {
        if (const std::optional<QString> failure =
                runGuarded(QStringLiteral("Clôture : enregistrement du bilan"), [this] { state_->saveCashierCount(); }))
            ui::messages().showMessage(*failure);
    });
    layout->addWidget(saveButton_);
    return frame;
}

QWidget* ActivityClosurePage::buildNoSalesPanel()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("noSalesPanel"));
    layout->addWidget(text(QStringLiteral("Aucun rapport individuel à effectuer"), 17, QFont::Bold));
    layout->addWidget(note(QStringLiteral(
        "Ce caissier n’a réalisé aucune vente dans cette activité. Il n’a donc aucun montant à compter ni écart à "
        "déclarer. S’il est le dernier caissier, il peut tout de même procéder à la clôture définitive après "
        "vérification des autres bilans.")));
    return frame;
}

QWidget* ActivityClosurePage::buildConfirmation()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("confirmationPanel"));
    lastCashierBox_ = new QCheckBox(QStringLiteral("Je suis le dernier caissier et je confirme la clôture finale"));
    lastCashierBox_->setObjectName(QStringLiteral("lastCashierBox"));
    lastCashierBox_->setFont(theme::font(15, QFont::DemiBold));
    lastCashierBox_->setMinimumHeight(theme::kTouchTarget);
    // toggled also fires on setChecked, so render blocks the box's signals when it writes the
    // state back.
    ui::connectSafely(lastCashierBox_, &QCheckBox::toggled, state_, QStringLiteral("Clôture : dernier caissier"),
                      [state = state_](bool checked) { state->setLastCashier(checked); });
    layout->addWidget(lastCashierBox_);
    layout->addWidget(note(QStringLiteral("Coche cette option seulement après avoir enregistré ton bilan individuel et "
                                          "vérifié les bilans des autres caissiers.")));
    return frame;
}

QWidget* ActivityClosurePage::buildInformation()
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(&layout, QStringLiteral("informationPanel"));
    layout->addWidget(sectionTitle(QStringLiteral("INFORMATIONS IMPORTANTES")));
    layout->addWidget(note(QStringLiteral("• Le chiffre d’affaires reste celui des ventes enregistrées. L’écart ne le modifie pas.")));
    layout->addWidget(note(QStringLiteral("• Enregistrer un bilan individuel ne clôture pas l’activité. Seule la clôture "
                                          "finale ferme l’activité et ouvre la suivante.")));
    layout->addWidget(note(QStringLiteral("• La validation finale du gérant se fait dans l’administration web.")));
    return frame;
}

QWidget* ActivityClosurePage::buildButtons()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    cancelButton_ = button(QStringLiteral("Annuler"), QStringLiteral("cancelButton"), false);
    ui::connectSafely(cancelButton_, &QPushButton::clicked, this, QStringLiteral("Clôture : Annuler"),
                      [this] { cancel(); });
    closeButton_ = button(QStringLiteral("Clôturer définitivement l’activité"), QStringLiteral("finalCloseButton"), true);
    // A layout on the button itself places the small spinner at its left edge, 14 px in, over the
    // button's label area.
    auto* closeLayout = new QHBoxLayout(closeButton_);
    closeLayout->setContentsMargins(14, 0, 0, 0);
    closeSpinner_ = new ProgressSpinner(Qt::white, 18);
    closeLayout->addWidget(closeSpinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    closeLayout->addStretch();
    ui::connectSafely(closeButton_, &QPushButton::clicked, this, QStringLiteral("Clôture définitive"),
                      [this] { startFinalClosure(); });
    row->addStretch();
    row->addWidget(cancelButton_);
    row->addWidget(closeButton_);
    return holder;
}

// --- Drawing the state ---------------------------------------------------------------------------

void ActivityClosurePage::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the cards are rearranged for the new width.
    QWidget::resizeEvent(event);
    applyWidth();
}

void ActivityClosurePage::applyWidth()
{
    // wide_ is recorded even before the content exists, so the first real layout uses the current
    // width.
    const bool wide = width() >= kWideFrom;
    const bool changed = wide != wide_;
    wide_ = wide;
    // Nothing to arrange until buildContent has run; after the first application, work is done
    // only when the width crosses kWideFrom in either direction.
    if (!content_ || (!changed && widthApplied_))
        return;
    widthApplied_ = true;
    path_->setVisible(wide);
    // All three cards are removed first, so re-adding them never puts two cards in one cell.
    figuresGrid_->removeWidget(turnoverCard_);
    figuresGrid_->removeWidget(salesCard_);
    figuresGrid_->removeWidget(articlesCard_);
    if (wide) {
        figuresGrid_->addWidget(turnoverCard_, 0, 0);
        figuresGrid_->addWidget(salesCard_, 0, 1);
        figuresGrid_->addWidget(articlesCard_, 0, 2);
    } else {
        // On a narrow page, turnover spans both columns of row 0, and sales and articles share row
        // 1.
        figuresGrid_->addWidget(turnoverCard_, 0, 0, 1, 2);
        figuresGrid_->addWidget(salesCard_, 1, 0);
        figuresGrid_->addWidget(articlesCard_, 1, 1);
    }
    // The payment and counting panels sit side by side only on a wide page.
    myPanelsLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The back arrow is disabled while the state is busy, on every page.
void ActivityClosurePage::render()
{
    const ActivityClosurePageState& state = *state_;
    bar_->setBackEnabled(!state.isBusy());
    // Loading takes priority over a load error, and a load error over the content; both return
    // before any content widget is touched, since those widgets may not exist yet.
    if (state.isLoading()) {
        body_->setCurrentIndex(0);
        return;
    }
    if (state.loadError()) {
        loadErrorText_->setText(*state.loadError());
        body_->setCurrentIndex(1);
        return;
    }
    // The content is built with the first figures, and only then placed in the scroll area: its
    // layout is worked out once, with the texts it shows, instead of once empty and again filled.
    const bool firstFill = !content_;
    if (firstFill) {
        content_ = buildContent();
        applyWidth();
    }
    body_->setCurrentIndex(2);

    cashierName_->setText(state.activeCashierName());
    matricule_->setText(QStringLiteral("Matricule : ") + state.activeCashierMatricule());
    startedAt_->setText(QStringLiteral("Début : ") + state.startText());
    closingAt_->setText(QStringLiteral("Clôture : ") + state.closingText());

    const ActivityFigures& figures = state.figures();
    turnover_->setText(state.money(figures.chiffreAffaires));
    salesCount_->setText(QStringLiteral("%1 tickets").arg(figures.nombreVentes));
    articles_->setText(QStringLiteral("%1 unités").arg(figures.articlesVendus));
    renderSummaries();
    activityTotal_->setText(QStringLiteral("Total de l’activité : %1 ventes • %2")
                                .arg(figures.nombreVentes)
                                .arg(state.money(figures.chiffreAffaires)));

    // A cashier with at least one sale sees the payment and counting panels; with none, the
    // no-sales panel replaces them.
    const bool hasSales = state.currentCashierSalesCount() >= 1;
    noSalesPanel_->setVisible(!hasSales);
    myPanels_->setVisible(hasSales);
    cashCount_->setText(QString::number(figures.nombreEspeces));
    cashAmount_->setText(state.money(figures.totalEspeces));
    cardCount_->setText(QString::number(figures.nombreCarte));
    cardAmount_->setText(state.money(figures.totalCarte));
    paymentTotalCount_->setText(QString::number(figures.nombreVentes));
    paymentTotalAmount_->setText(state.money(figures.chiffreAffaires));

    reference_->setText(state.money(state.currentCashExpected()));
    // The text is set only when it differs, because setText would move the cursor to the end on
    // every keystroke.
    if (amountField_->text() != state.amountText())
        amountField_->setText(state.amountText());
    if (justificationField_->toPlainText() != state.justificationText()) {
        // Without the blocker, textChanged would send the same text straight back to the state.
        const QSignalBlocker quiet(justificationField_);
        justificationField_->setPlainText(state.justificationText());
    }
    // The state supplies the difference's label, formatted value and tone; the status is shown in
    // capitals.
    const ActivityClosurePageState::CountResult result = state.countResult();
    resultStatus_->setText(result.status.toUpper());
    resultValue_->setText(result.value);
    setTone(resultStatus_, result.tone);
    setTone(resultValue_, result.tone);

    // While busy, the fields become read-only rather than disabled, so their text stays readable,
    // and the buttons and box are disabled.
    const bool busy = state.isBusy();
    saveButton_->setEnabled(!busy);
    amountField_->setReadOnly(busy);
    justificationField_->setReadOnly(busy);
    lastCashierBox_->setEnabled(!busy);
    if (lastCashierBox_->isChecked() != state.isLastCashier()) {
        // Blocked so that matching the box to the state does not emit toggled back into
        // setLastCashier.
        const QSignalBlocker quiet(lastCashierBox_);
        lastCashierBox_->setChecked(state.isLastCashier());
    }
    cancelButton_->setEnabled(!busy);
    // The final-close button is shown only while the state marks this cashier as the last one;
    // while busy it shows a spinner and "Clôture en cours…".
    closeButton_->setVisible(state.isLastCashier());
    closeButton_->setEnabled(!busy);
    closeButton_->setText(busy ? QStringLiteral("Clôture en cours…") : QStringLiteral("Clôturer définitivement l’activité"));
    closeSpinner_->setVisible(busy);

    if (firstFill) {
        // Sized to the view beforehand, or the scroll area would first size it to its whole size hint.
        content_->resize(scroll_->viewport()->size());
        scroll_->setWidget(content_);
    }
}

void ActivityClosurePage::renderSummaries()
{
    // Cards are rebuilt only when a new load has completed, so typing an amount, which also emits
    // `changed`, does not recreate them.
    if (shownGeneration_ == state_->loadGeneration())
        return;
    shownGeneration_ = state_->loadGeneration();
    // takeAt(0) is repeated until the layout is empty; each old card is hidden at once and deleted
    // once control returns to the event loop.
    while (QLayoutItem* item = summaryCards_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<ActivityCashierSummary>& summaries = state_->summaries();
    // With no summaries, a single explanatory note takes the place of the cards.
    if (summaries.empty()) {
        QLabel* none = note(QStringLiteral("Aucune vente attribuée à un caissier dans cette activité."));
        none->setObjectName(QStringLiteral("noSummaryText"));
        summaryCards_->addWidget(none);
    }
    for (const ActivityCashierSummary& summary : summaries) {
        const ActivityClosurePageState::SummaryView view = state_->summaryView(summary);
        QVBoxLayout* layout = nullptr;
        QFrame* frame = card(&layout, QStringLiteral("summaryCard"));
        auto* head = new QHBoxLayout;
        head->addWidget(text(view.name, 17, QFont::Bold, QStringLiteral("summaryName")), 1);
        head->addWidget(badge(view.status, view.statusTone, QStringLiteral("summaryStatus")));
        layout->addLayout(head);
        layout->addWidget(note(view.salesLine));
        layout->addWidget(labelValueRow(view.cashLabel, view.cash));
        layout->addWidget(labelValueRow(QStringLiteral("Montant de référence (espèces + électronique)"), view.reference));
        layout->addWidget(labelValueRow(view.electronicLabel, view.electronic));
        layout->addWidget(labelValueRow(QStringLiteral("Montant compté en main"), view.counted, nullptr,
                                        QStringLiteral("summaryCounted")));
        // The gap label is returned through the out-pointer so it can take the tone of the
        // difference.
        QLabel* gap = nullptr;
        layout->addWidget(labelValueRow(QStringLiteral("Écart par rapport au chiffre d’affaires"), view.gap, &gap,
                                        QStringLiteral("summaryGap")));
        setTone(gap, view.gapTone);
        // A justification line is added only when the cashier wrote one.
        if (!view.justification.isEmpty())
            layout->addWidget(note(QStringLiteral("Justification : ") + view.justification));
        summaryCards_->addWidget(frame);
    }
}

// --- Taps ----------------------------------------------------------------------------------------

bool ActivityClosurePage::mayGoBack() const { return !state_->isBusy(); }

// Ignored while the state is busy, so the page cannot be left mid-operation.
void ActivityClosurePage::cancel()
{
    if (!mayGoBack())
        return;
    ui::navigator().pop(this);
}

void ActivityClosurePage::startFinalClosure()
{
    // The closure runs on by itself; everything it raises is caught inside.
    state_->confirmAndClose();
}
