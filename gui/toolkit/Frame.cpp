#include "gui/toolkit/Frame.h"

#include <QLayout>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace qc::ui {

Frame::Frame(const QString& name, const QString& title, QLayout* layout, QMargins margins)
    : QGroupBox(title) {
    setObjectName(name);
    // Over the whole frame, the margins are measured from its edge rather than from below
    // what the style keeps for a title, which depends on the style and on whether there
    // is one.
    setAttribute(Qt::WA_LayoutOnEntireRect);
    if (!title.isEmpty())
        margins.setTop(std::max(margins.top(), fontMetrics().height()));
    layout->setContentsMargins(margins);
    setLayout(layout);
}

QSize Frame::sizeHint() const {
    return layout()->sizeHint().expandedTo(titleRoom());
}

QSize Frame::minimumSizeHint() const {
    return layout()->minimumSize().expandedTo(titleRoom());
}

QSize Frame::titleRoom() const {
    // Measured as the group box measures it: the text and a space, with the style's room
    // around them.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize text(metrics.horizontalAdvance(title()) + metrics.horizontalAdvance(u' '),
                     metrics.height());
    return style()->sizeFromContents(QStyle::CT_GroupBox, &option, text, this);
}

} // namespace qc::ui
