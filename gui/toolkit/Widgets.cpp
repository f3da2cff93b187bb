#include "gui/toolkit/Widgets.h"

#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace qc::ui {
namespace {

// The size, no smaller than `size`, at which the part of the button where the style draws
// its caption holds the caption whole.
QSize CaptionRoom(const QPushButton* button, QSize size) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(), size);
    option.text = button->text();
    const QRect label =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return size + (text - label.size()).expandedTo(QSize(0, 0));
}

} // namespace

QPushButton* MakeButton(const QString& name, const QString& text, QSize size) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    if (size.isValid())
        button->setFixedSize(CaptionRoom(button, size));
    return button;
}

void LayOutNow(QWidget* window) {
    // Outer layouts first: a frame's own layout fills the place its parent's gave it.
    if (QLayout* layout = window->layout())
        layout->activate();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (QLayout* layout = control->layout())
            layout->activate();
    }
}

} // namespace qc::ui
