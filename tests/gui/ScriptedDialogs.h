#pragma once

#include "gui/toolkit/Dialogs.h"

#include <QList>

namespace qc::test {

// Plays a queue of scripted answers to the program's message boxes and file dialogs.
// A box that nobody scripted, or one whose text differs from the script, fails the test;
// so does an answer left over when the script is destroyed. Installs itself while alive.
class ScriptedDialogs final : public ui::Dialogs {
public:
    enum class Kind { Inform, Ask, AskOrCancel, OpenFile, SaveFile };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Expect a message with exactly this text (OK button).
    ScriptedDialogs& expectInform(const QString& text);
    // Expect a message whose text ends so (OK button): for texts with numbers that vary.
    ScriptedDialogs& expectInformEnding(const QString& end);
    // Expect a question with exactly this text and answer Yes (true) or No.
    ScriptedDialogs& expectAsk(const QString& text, bool yes);
    // Expect a question with Yes, No and Cancel and give this answer.
    ScriptedDialogs& expectAskOrCancel(const QString& text, Answer answer);
    // Expect a file dialog and answer with this path (empty: cancelled).
    ScriptedDialogs& expectOpenFile(const QString& path, const QString& title = {});
    ScriptedDialogs& expectSaveFile(const QString& path, const QString& title = {});

    // True once every scripted answer was used and nothing unexpected came.
    bool done() const { return queue_.isEmpty() && failures_.isEmpty(); }
    QStringList failures() const { return failures_; }
    // Texts of every box shown so far, in order.
    QStringList shown() const { return shown_; }
    // The last file dialog request seen.
    ui::FileDialogRequest lastRequest() const { return lastRequest_; }

    void inform(QWidget* parent, const QString& text) override;
    bool ask(QWidget* parent, const QString& text) override;
    Answer askOrCancel(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const ui::FileDialogRequest& request) override;
    QString saveFile(QWidget* parent, const ui::FileDialogRequest& request) override;

private:
    struct Step {
        Kind kind;
        QString text; // message text or dialog title ("" matches any title)
        bool yes = false;
        QString path;
        bool ending = false; // the text need only end so
        Answer answer = Answer::Cancel;
    };

    Step take(Kind kind, const QString& text);

    QList<Step> queue_;
    QStringList failures_;
    QStringList shown_;
    ui::FileDialogRequest lastRequest_;
};

} // namespace qc::test
