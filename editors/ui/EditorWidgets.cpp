/*
 * Shared helpers for the editor windows: placing controls in twips, widening and shifting them to
 * fit the font, converting between UTF-8 and QString, and filling boxes from a form so that the
 * fill does not count as an edit. The fill helpers compare before they set, so showing the same
 * form again keeps carets and selections in place.
 */
#include "editors/ui/EditorWidgets.h"

#include "ui/Dialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>

namespace qc::ui {
namespace {

// Types a tab on Ctrl+Tab in the box it watches, where a tab no longer types one.
class CtrlTabTypesTab final : public QObject {
public:
    using QObject::QObject;

    // Consumes each Ctrl+Tab press, even on a read-only box where nothing is typed, so the key
    // never moves the focus; every other event passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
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

int Px(int twips) {
    // Integer division drops the remainder: 120 twips give 8 px, 2415 give 161, and 14 give 0.
    return twips / 15;
}

QRect TwipRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

int Overflow(const QWidget* control, int width) {
    // sizeHint follows the current font and text: a hint of 190 against a width of 161 gives 29,
    // and a hint of 150 gives 0.
    return std::max(0, control->sizeHint().width() - width);
}

void Widen(QWidget* control, int by) {
    control->resize(control->width() + by, control->height());
}

void Shift(QWidget* control, int by) {
    control->move(control->x() + by, control->y());
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

void TabMovesFocus(QPlainTextEdit* box) {
    box->setTabChangesFocus(true);
    // The filter is parented to the box, so it is deleted with it.
    box->installEventFilter(new CtrlTabTypesTab(box));
}

QString ToQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string FromQ(const QString& text) {
    return text.toStdString();
}

// Only a shorter result rewrites the box. setPlainText moves the caret to the start, so it is put
// back at the end, and the blocker keeps the rewrite from firing textChanged again.
std::string FittedText(QPlainTextEdit* box, std::size_t width) {
    const std::string shown = FromQ(box->toPlainText());
    std::string fitted = FitShownText(shown, width);
    if (fitted.size() != shown.size()) {
        const QSignalBlocker blocker(box);
        box->setPlainText(ToQ(fitted));
        box->moveCursor(QTextCursor::End);
    }
    return fitted;
}

void ShowText(QLineEdit* box, const std::string& utf8) {
    const QString text = ToQ(utf8);
    // setText fires textChanged but not textEdited, so handlers wired to textEdited see no edit
    // from it.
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
    return [parent](const std::string& question) {
        return Dialogs::instance().ask(parent, ToQ(question));
    };
}

QString PlainToolTip(const std::string& utf8) {
    const QString text = ToQ(utf8);
    // Wrapping the escaped text in a paragraph keeps it rich text, so the escapes decode back to
    // the literal characters.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QComboBox* LevelSelector(QWidget* parent, Scale scale, const QString& name) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(name);
    selector->setEditable(false);
    for (const LevelText& level : LevelTexts(scale))
        selector->addItem(QString::fromLatin1(level.text), level.value);
    selector->setCurrentIndex(-1);
    return selector;
}

void ShowLevelText(QComboBox* selector, const std::string& utf8) {
    // findText matches exactly and case-sensitively by default and returns -1 when nothing
    // matches, so an unknown text also clears the selection.
    selector->setCurrentIndex(utf8.empty() ? -1 : selector->findText(ToQ(utf8)));
}

} // namespace qc::ui
