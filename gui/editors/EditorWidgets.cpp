/*
 * Holds the helpers both editor windows build and fill their forms with: named labels, level
 * selectors, the window layout, text conversion between std::string and QString, and the filling
 * of boxes without raising edits. The filling helpers compare before they set, so a render after
 * every change leaves the caret and selection alone when nothing differs. A multi-line box is
 * filled under a QSignalBlocker, so that its textChanged handler does not report the fill back as
 * an edit. FittedText both reads and writes a box, writing back only when the fitted text differs
 * in length from what is shown.
 */
#include "gui/editors/EditorWidgets.h"

#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qc::ui {
namespace {

// Types a tab on Ctrl+Tab in the box it watches, where a tab no longer types one.
class CtrlTabTypesTab final : public QObject {
public:
    using QObject::QObject;

    // Every Ctrl+Tab key press on the watched object is consumed, and the tab is typed only when
    // that object is a writable QPlainTextEdit. Returning true even for a read-only box keeps
    // Ctrl+Tab from reaching the box's own key handling. Any other event passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // The modifiers must be exactly Control, so Ctrl+Shift+Tab is not caught here.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                if (auto* box = qobject_cast<QPlainTextEdit*>(watched); box && !box->isReadOnly())
                    box->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QLabel* MakeLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumHeight(CaptionHeight);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

void LayOutEditor(QDialog* window, std::initializer_list<QGroupBox*> frames, QLayout* buttons) {
    auto* frameRow = new QHBoxLayout;
    frameRow->setSpacing(EditorSpacing);
    for (QGroupBox* frame : frames)
        frameRow->addWidget(frame);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 7);
    layout->setSpacing(EditorSpacing);
    layout->addLayout(frameRow);
    layout->addLayout(buttons);
    // SetFixedSize makes the window take the layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LayOutNow(window);
}

void TabMovesFocus(QPlainTextEdit* box) {
    box->setTabChangesFocus(true);
    // The filter is parented to the box, so Qt deletes it together with the box.
    box->installEventFilter(new CtrlTabTypesTab(box));
}

QString ToQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string FromQ(const QString& text) {
    return text.toStdString();
}

std::string FittedText(QPlainTextEdit* box, std::size_t width) {
    const std::string shown = FromQ(box->toPlainText());
    std::string fitted = FitShownText(shown, width);
    // A text whose length did not change stays in the box as typed. When the length changed, the
    // box is written back under the blocker, so its textChanged does not call this again, and the
    // caret goes to the end of the kept text.
    if (fitted.size() != shown.size()) {
        const QSignalBlocker blocker(box);
        box->setPlainText(ToQ(fitted));
        box->moveCursor(QTextCursor::End);
    }
    return fitted;
}

void ShowText(QLineEdit* box, const std::string& utf8) {
    const QString text = ToQ(utf8);
    if (box->text() != text)
        box->setText(text);
}

void ShowText(QPlainTextEdit* box, const std::string& utf8) {
    const QString text = ToQ(utf8);
    if (box->toPlainText() != text) {
        const QSignalBlocker blocker(box);
        box->setPlainText(text);
    }
}

Ask AskThrough(QWidget* parent) {
    // The lambda holds the parent pointer, so it has to be called while that widget still exists.
    return [parent](const std::string& question) {
        return Dialogs::instance().ask(parent, ToQ(question));
    };
}

QString PlainToolTip(const std::string& utf8) {
    const QString text = ToQ(utf8);
    // Text that Qt would not take for rich text is shown as it is. Text that might be is escaped
    // and wrapped in a paragraph, so the tooltip shows its tags literally instead of rendering
    // them.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QComboBox* LevelSelector(Scale scale, const QString& name) {
    auto* selector = new QComboBox;
    selector->setObjectName(name);
    selector->setEditable(false);
    for (const LevelText& level : LevelTexts(scale))
        selector->addItem(QString::fromLatin1(level.text), level.value);
    // No item is selected until a form's level is shown through ShowLevelText.
    selector->setCurrentIndex(-1);
    selector->setFixedHeight(FitHeight(selector, SelectorHeight));
    return selector;
}

void ShowLevelText(QComboBox* selector, const std::string& utf8) {
    // findText matches exactly and returns -1 when nothing matches, so an unknown text also leaves
    // the selector blank.
    selector->setCurrentIndex(utf8.empty() ? -1 : selector->findText(ToQ(utf8)));
}

} // namespace qc::ui
