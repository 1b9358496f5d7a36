// A wrapping label that remembers its heights must still answer what a plain wrapping QLabel answers,
// after every change that moves its text around: a new text, a new font, padding from a style sheet.

#include "ui/wrapping_label.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kNote = QStringLiteral(
    "Le montant compté par chaque caissier est comparé à son chiffre d’affaires total (espèces + Mobile "
    "Money/Carte). Un surplus ne compense jamais le manque d’un autre.");

void expectSameHeights(const WrappingLabel& label, const QLabel& reference)
{
    for (const int width : {60, 180, 420, 900}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(label.heightForWidth(width), reference.heightForWidth(width));
    }
}

} // namespace

TEST(WrappingLabelTest, AnswersLikeAPlainWrappingLabelAfterEachChange)
{
    struct Change {
        const char* name;
        std::function<void(QLabel&)> apply;
    };
    const Change changes[] = {
        {"a longer text", [](QLabel& label) { label.setText(kNote + QLatin1Char(' ') + kNote); }},
        {"a shorter text", [](QLabel& label) { label.setText(QStringLiteral("Espèces")); }},
        {"a larger font",
         [](QLabel& label) {
             QFont font = label.font();
             font.setPixelSize(26);
             label.setFont(font);
         }},
        {"padding from a style sheet", [](QLabel& label) { label.setStyleSheet(QStringLiteral("padding: 24px;")); }},
        {"an indent", [](QLabel& label) { label.setIndent(40); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        WrappingLabel label(kNote);
        QLabel reference(kNote);
        reference.setWordWrap(true);
        expectSameHeights(label, reference); // measured, and remembered

        change.apply(label);
        change.apply(reference);
        expectSameHeights(label, reference);
    }
}
