/*
 * Builds the about screen once, in the constructor. A fixed app bar sits above a scroll area that
 * holds a header card with logo, name and version, three information cards, two shortcut buttons
 * and a line of support contacts. The look comes from one page style sheet whose selectors match
 * the object names set on the widgets. AboutPageState supplies the contacts and the actions. The
 * version is loaded after construction and written into version_ whenever the state emits
 * changed().
 */
#include "pages/apropos.h"

#include "pages/apropos_state.h"
#include "ui/app_bar.h"
#include "ui/app_logo.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString pageStyle()
{
    // The chained arg() calls fill the markers in order: two colours for %1 and %2, the radius for
    // %3, then three colours for %4 to %6.
    return QStringLiteral(R"(
#aboutPage, #aboutContent { background: %1; }
QFrame#aboutCard { background: %2; border-radius: %3px; }
QFrame#logoTile { background: white; border-radius: 14px; }
QLabel#cardText, QLabel#contactLine, QLabel#versionText { color: %4; }
QPushButton#whatsAppButton { background: #25A244; }
QPushButton#whatsAppButton:hover { background: #2EBF52; }
QPushButton#webSiteButton { background: %5; }
QPushButton#webSiteButton:hover { background: %6; }
)")
        .arg(theme::navy.name(), theme::navyRaised.name())
        .arg(theme::kRadius)
        .arg(theme::textSecondary.name(), theme::blue.name(), theme::sky.name());
}

QFrame* aboutCard()
{
    auto* frame = new QFrame;
    // This object name is what the QFrame#aboutCard rule matches to give the card its background
    // and rounded corners.
    frame->setObjectName(QStringLiteral("aboutCard"));
    return frame;
}

} // namespace

AboutPage::AboutPage(QWidget* parent) : QWidget(parent), state_(new AboutPageState(this))
{
    setObjectName(QStringLiteral("aboutPage"));
    // A plain QWidget paints no style-sheet background without this attribute, so the #aboutPage
    // rule would otherwise have no effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // header() creates version_, so it has to run before the connect below, whose handler writes
    // to that label.
    column->addWidget(header());
    column->addWidget(infoCard(QStringLiteral("phone_android"), QStringLiteral("Application POS Mobile"),
                               QStringLiteral("Brindovel POS est une application mobile  et desktop de point de vente (POS) "
                                              "conçue pour faciliter les ventes dans les restaurants, snacks , terrasse et "
                                              "commerces. Elle permet d'effectuer rapidement les ventes et d'imprimer les tickets.")));
    column->addWidget(infoCard(QStringLiteral("language"), QStringLiteral("Gestion Web"),
                               QStringLiteral("La gestion complète du système (produits, statistiques, rapports et "
                                              "administration) se fait via la plateforme web Brindovel.")));
    column->addWidget(infoCard(QStringLiteral("business"), QStringLiteral("Développement"),
                               QStringLiteral("Brindovel POS est conçu et développé par Brindovel Technologies, à Kinshasa, "
                                              "avec son réseau de revendeurs agréés qui installe et accompagne chaque commerce.")));
    column->addWidget(shortcuts());
    // The contacts are read once here and are not refreshed on changed().
    auto* contact = new QLabel(state_->supportPhone() + QStringLiteral("  •  ") + state_->supportEmail());
    contact->setObjectName(QStringLiteral("contactLine"));
    contact->setAlignment(Qt::AlignCenter);
    // The contact line is selectable so the phone number and the email can be copied.
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(contact);
    // The stretch keeps the cards at the top when they are shorter than the view.
    column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    // Resizable content follows the scroll area's width, so paragraphs wrap instead of scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("À propos")));
    // The app bar stays fixed while only the content below it scrolls.
    layout->addWidget(scroll, 1);

    connect(state_, &AboutPageState::changed, this, [this] { version_->setText(QStringLiteral("Version ") + state_->version()); });
    // The version is read after the constructor returns, through the state. Until changed() fires,
    // the header shows only "Version ".
    ui::callSafelyLater(state_, QStringLiteral("À propos : version"), [state = state_] { state->loadVersion(); });
}

QWidget* AboutPage::header()
{
    QFrame* frame = aboutCard();
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(16);
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("logoTile"));
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(8, 8, 8, 8);
    // The white tile behind the logo comes from the #logoTile rule.
    tileLayout->addWidget(new AppLogo(60));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(QStringLiteral("Brindovel POS"));
    name->setFont(theme::font(24, QFont::Bold));
    version_ = new QLabel(QStringLiteral("Version "));
    version_->setObjectName(QStringLiteral("versionText"));
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(version_);
    texts->addStretch();
    layout->addWidget(tile);
    layout->addLayout(texts, 1);
    return frame;
}

QWidget* AboutPage::infoCard(const QString& icon, const QString& title, const QString& text)
{
    QFrame* frame = aboutCard();
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icons::icon(icon, theme::sky, 28).pixmap(28, 28));
    iconLabel->setAlignment(Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* titleLabel = new QLabel(title);
    titleLabel->setFont(theme::font(16, QFont::Bold));
    auto* paragraph = new QLabel(text);
    paragraph->setObjectName(QStringLiteral("cardText"));
    paragraph->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(paragraph);
    // Top alignment keeps the icon level with the title when the paragraph wraps over several
    // lines.
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return frame;
}

QWidget* AboutPage::shortcuts()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* whatsApp = new QPushButton(icons::icon(QStringLiteral("message")), QStringLiteral("WhatsApp"));
    whatsApp->setObjectName(QStringLiteral("whatsAppButton"));
    auto* webSite = new QPushButton(icons::icon(QStringLiteral("language")), QStringLiteral("Site Web"));
    webSite->setObjectName(QStringLiteral("webSiteButton"));
    for (QPushButton* button : {whatsApp, webSite})
        button->setCursor(Qt::PointingHandCursor);
    // The handlers capture the state pointer rather than the page. Each connection passes the
    // state as context together with a description of the action.
    ui::connectSafely(whatsApp, &QPushButton::clicked, state_, QStringLiteral("Ouverture de WhatsApp"),
                      [state = state_] { state->openWhatsApp(); });
    ui::connectSafely(webSite, &QPushButton::clicked, state_, QStringLiteral("Ouverture du site web"),
                      [state = state_] { state->openWebSite(); });
    // Equal stretch splits the row's width evenly between the two buttons.
    layout->addWidget(whatsApp, 1);
    layout->addWidget(webSite, 1);
    return row;
}
