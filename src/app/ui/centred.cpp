/*
 * Returns a new parentless holder for the caller to place; stretches above and below push the
 * parts together into the vertical middle.
 */
#include "ui/centred.h"

#include <QVBoxLayout>
#include <QWidget>

namespace ui {

QWidget* centred(std::initializer_list<QWidget*> parts)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch();
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

} // namespace ui
