#include "ui/Widgets.h"

#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace qc::ui {
namespace {

// The room a button's caption takes: its text with the style's margins beside it, and the
// height the style gives a button of this font. The width of the size hint says more:
// styles give every captioned button a minimum width, which is no room the caption needs.
QSize CaptionRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button));
    const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    return {text + margins, button->sizeHint().height()};
}

} // namespace

QPushButton* MakeButton(const QString& name, const QString& text, QSize size) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    if (size.isValid())
        button->setFixedSize(size.expandedTo(CaptionRoom(button)));
    return button;
}

void SetFrameLayout(QGroupBox* frame, QLayout* layout, QMargins margins) {
    // Over the whole frame, the margins are measured from its edge, not from below what
    // the style keeps for a title, which depends on the style and on whether there is one.
    frame->setAttribute(Qt::WA_LayoutOnEntireRect);
    if (!frame->title().isEmpty())
        margins.setTop(std::max(margins.top(), frame->fontMetrics().height()));
    layout->setContentsMargins(margins);
    frame->setLayout(layout);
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
