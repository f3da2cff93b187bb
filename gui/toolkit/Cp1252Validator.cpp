#include "gui/toolkit/Cp1252Validator.h"

#include "gui/toolkit/Dialogs.h"
#include "pool/Cp1252.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <utility>
#include <vector>

namespace qc::ui {
namespace {

bool toldThisSession = false;

// A stretch of UTF-16 units to remove: one character, two units for a surrogate pair.
struct Span {
    qsizetype start;
    qsizetype length;
};

// The characters of `text` the files cannot hold, in order; a lone surrogate is one of them.
std::vector<Span> Refused(const QString& text) {
    std::vector<Span> spans;
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (!Cp1252Holds(cp))
            spans.push_back({i, length});
        i += length;
    }
    return spans;
}

// Shown after the edit has finished: a modal box in the middle of a key press or paste
// would run the event loop while the box is still changing its text.
void TellOnce(QWidget* box, const QString& character) {
    if (toldThisSession)
        return;
    toldThisSession = true;
    const QString text =
        QStringLiteral("Quorumcraft files store text in the Western European character set; "
                       "\"%1\" cannot be stored and was left out.")
            .arg(character);
    QPointer<QWidget> parent = box->window();
    QMetaObject::invokeMethod(
        box, [parent, text] { Dialogs::instance().inform(parent.data(), text); },
        Qt::QueuedConnection);
}

} // namespace

Cp1252Validator::Cp1252Validator(QObject* parent) : QValidator(parent) {}

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const {
    const std::vector<Span> spans = Refused(input);
    if (spans.empty())
        return Acceptable;
    const QString first = input.mid(spans.front().start, spans.front().length);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (it->start < pos)
            pos -= static_cast<int>(std::min(it->length, pos - it->start));
        input.remove(it->start, it->length);
    }
    if (auto* box = qobject_cast<QWidget*>(parent()))
        TellOnce(box, first);
    return Acceptable;
}

void RefuseOutsideCp1252(QLineEdit* box) {
    box->setValidator(new Cp1252Validator(box));
}

void RefuseOutsideCp1252(QPlainTextEdit* box) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        // toPlainText gives what is stored (line breaks as "\n"), one unit for each of
        // the document's positions, so a span found in it is a span of the document.
        const std::vector<Span> spans = Refused(box->toPlainText());
        if (spans.empty())
            return;
        const QString first = box->toPlainText().mid(spans.front().start, spans.front().length);
        {
            // Removing is no new edit of its own: those listening further along this
            // textChanged read the kept text.
            const QSignalBlocker blocker(box);
            QTextCursor cursor(box->document());
            cursor.beginEditBlock();
            for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
                cursor.setPosition(static_cast<int>(it->start));
                cursor.setPosition(static_cast<int>(it->start + it->length),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            cursor.endEditBlock();
        }
        TellOnce(box, first);
    });
}

void ForgetCp1252Notice() {
    toldThisSession = false;
}

} // namespace qc::ui
