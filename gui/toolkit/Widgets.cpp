#include "gui/toolkit/Widgets.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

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

QSize GrowingMinimum(QSize designed, QSize needs, QSize room) {
    return designed.boundedTo(room - WindowFrameRoom).expandedTo(needs);
}

void GrowFrom(QWidget* window, QSize designed, QSize wanted) {
    LayOutNow(window);
    const QScreen* screen = window->screen();
    const QSize room = screen ? screen->availableGeometry().size() : designed + WindowFrameRoom;
    const QSize minimum = GrowingMinimum(designed, window->minimumSizeHint(), room);
    window->setMinimumSize(minimum);
    window->resize(
        wanted.expandedTo(minimum).boundedTo(room - WindowFrameRoom).expandedTo(minimum));
    // The controls take their places in that size now, not when the window is first shown.
    LayOutNow(window);
}

int TextFieldHeight(const QWidget* box, int height) {
    if (const auto* combo = qobject_cast<const QComboBox*>(box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.rect = QRect(0, 0, std::max(combo->width(), 100), height);
        return combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .height();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(box)) {
        const int frame =
            edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        return height - frame;
    }
    return height;
}

int FitHeight(const QWidget* box, int designed) {
    // The designed height keeps the designed look wherever the letters fit, even where the
    // style would like a pixel more; where they do not, the style's own height.
    if (TextFieldHeight(box, designed) >= box->fontMetrics().height())
        return designed;
    return std::max(designed, box->sizeHint().height());
}

void LayOutNow(QWidget* window) {
    // Outer layouts first: a frame's own layout fills the place its parent's gave it. A
    // layout laid out once does nothing more until it is told its size may have changed.
    const auto layOut = [](QLayout* layout) {
        layout->invalidate();
        layout->activate();
    };
    if (QLayout* layout = window->layout())
        layOut(layout);
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (QLayout* layout = control->layout())
            layOut(layout);
    }
}

} // namespace qc::ui
