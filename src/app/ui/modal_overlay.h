#pragma once
// A modal layer over one screen: a dimmed backdrop and one panel, either a centred dialog card or a
// sheet along the bottom edge. It always answers whoever awaits it: with the value its content gives
// (closeWith), with a null value when dismissed (backdrop, Escape, when dismissible), and with a null
// value when its screen leaves or it is destroyed before answering.
//
// Keyboard: the focus starts on the content's focus proxy, else on its default button (a QPushButton
// marked setDefault), else on its first control. Enter or Return activates the focused button, or the
// default button when the focus is elsewhere (a text field: Enter submits the form). Space activates
// the focused button.
//
// Content: a widget without parent belongs to the overlay and is destroyed with it. A widget that has a
// parent is borrowed (a panel that also lives beside the grid on wide windows): when the overlay
// finishes, it goes back to that parent, at its place in the parent's box layout, hidden.

#include "ui/covering_layer.h"
#include "ui/overlay_options.h"
#include "ui/pending_answer.h"

#include <QVariant>

#include <memory>

class QAbstractButton;
class QBoxLayout;

class ModalOverlay : public CoveringLayer {
    Q_OBJECT
public:
    enum class Placement { CenteredCard, BottomSheet };

    ModalOverlay(QWidget* owner, QWidget* content, Placement placement, const SheetOptions& options);
    ~ModalOverlay() override;

    // Closes the overlay that holds `widget` with `result`; false when `widget` is in none.
    static bool closeWith(QWidget* widget, const QVariant& result);

    void finish(const QVariant& result);
    std::shared_ptr<PendingAnswer> answer() const { return answer_; }
    QWidget* panel() const { return panel_; }
    QWidget* content() const { return content_; }
    bool isDismissible() const { return options_.dismissible; }
    bool isFinished() const { return answer_->isResolved(); }

protected:
    void ownerLeaving() override;
    void ownerResized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct BorrowedPlace {
        QPointer<QWidget> parent;
        QPointer<QBoxLayout> layout;
        int index = -1;
        int stretch = 0;
    };

    void placePanel();
    void giveContentBack();
    QAbstractButton* defaultButton() const;
    QWidget* initialFocus() const;

    QWidget* panel_;
    QPointer<QWidget> content_;
    Placement placement_;
    SheetOptions options_;
    std::optional<BorrowedPlace> borrowed_;
    std::shared_ptr<PendingAnswer> answer_ = PendingAnswer::create();
};
