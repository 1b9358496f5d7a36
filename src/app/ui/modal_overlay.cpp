#include "ui/modal_overlay.h"

#include "ui/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

ModalOverlay::ModalOverlay(QWidget* area, QWidget* content, Placement placement, double maxHeightFraction)
    : QWidget(area), area_(area), panel_(new QWidget(this)), placement_(placement),
      maxHeightFraction_(maxHeightFraction)
{
    setObjectName(placement == Placement::BottomSheet ? QStringLiteral("bottomSheet") : QStringLiteral("dialog"));
    panel_->setObjectName(QStringLiteral("modalPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    const QString radius = placement == Placement::BottomSheet
        ? QStringLiteral("border-top-left-radius: 16px; border-top-right-radius: 16px;")
        : QStringLiteral("border-radius: 16px;");
    panel_->setStyleSheet(QStringLiteral("#modalPanel { background: %1; %2 }").arg(theme::navyRaised.name(), radius));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    setFocusPolicy(Qt::StrongFocus);
    area_->installEventFilter(this);
    setGeometry(area_->rect());
    placePanel();
    show();
    raise();
    setFocus();
}

ModalOverlay::~ModalOverlay()
{
    // Whoever awaits the answer must always get one.
    if (!finished_) {
        finished_ = true;
        emit finished(QVariant());
    }
}

void ModalOverlay::closeWith(QWidget* widget, const QVariant& result)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
            overlay->finish(result);
            return;
        }
    }
}

void ModalOverlay::finish(const QVariant& result)
{
    if (finished_)
        return;
    finished_ = true;
    hide();
    emit finished(result);
    deleteLater();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize) {
        setGeometry(area_->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        finish(QVariant());
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        finish(QVariant());
    else
        QWidget::keyPressEvent(event);
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void ModalOverlay::placePanel()
{
    const QSize hint = panel_->sizeHint();
    if (placement_ == Placement::BottomSheet) {
        const int maxHeight = static_cast<int>(height() * maxHeightFraction_);
        const int panelHeight = std::min(std::max(hint.height(), 120), maxHeight);
        panel_->setGeometry(0, height() - panelHeight, width(), panelHeight);
    } else {
        const int panelWidth = std::min(std::max(hint.width(), 320), std::min(560, width() - 48));
        const int panelHeight = std::min(panel_->heightForWidth(panelWidth) > 0 ? panel_->heightForWidth(panelWidth)
                                                                                : hint.height(),
                                         height() - 48);
        panel_->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
    }
}
