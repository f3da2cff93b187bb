/*
 * Answers the program's message boxes and file dialogs from a first-in, first-out queue of
 * scripted steps. The expect methods append steps. Each override passes its kind and text (for a
 * dialog, its title) to take. take pops the front step, notes any mismatch in failures_ and
 * returns the step, whose yes, path or answer becomes the reply. Failures are gathered rather than
 * raised at once; the destructor reports them, and any steps never taken, as one fatal error.
 */
#include "ScriptedDialogs.h"

#include <QTest>

namespace qc::test {
namespace {

const char* NameOf(ScriptedDialogs::Kind kind) {
    switch (kind) {
    case ScriptedDialogs::Kind::Inform:
        return "message";
    case ScriptedDialogs::Kind::Ask:
        return "question";
    case ScriptedDialogs::Kind::AskOrCancel:
        return "question with Cancel";
    case ScriptedDialogs::Kind::OpenFile:
        return "open dialog";
    case ScriptedDialogs::Kind::SaveFile:
        return "save dialog";
    }
    return "?";
}

} // namespace

ScriptedDialogs::ScriptedDialogs() {
    ui::Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    ui::Dialogs::install(nullptr);
    for (const Step& step : queue_)
        failures_ << QStringLiteral("scripted %1 never came: %2")
                         .arg(QString::fromLatin1(NameOf(step.kind)), step.text);
    if (!failures_.isEmpty())
        qFatal("ScriptedDialogs: %s", qPrintable(failures_.join(QStringLiteral("; "))));
}

ScriptedDialogs& ScriptedDialogs::expectInform(const QString& text) {
    queue_.append({Kind::Inform, text, false, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInformEnding(const QString& end) {
    // The fifth aggregate member is ending, so only the end of the shown text has to match.
    queue_.append({Kind::Inform, end, false, {}, true});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAsk(const QString& text, bool yes) {
    queue_.append({Kind::Ask, text, yes, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAskOrCancel(const QString& text, Answer answer) {
    Step step{Kind::AskOrCancel, text, false, {}};
    // answer is the last member of Step, after ending, so it is set after the aggregate instead of
    // inside it.
    step.answer = answer;
    queue_.append(step);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& path, const QString& title) {
    queue_.append({Kind::OpenFile, title, false, path});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& path, const QString& title) {
    queue_.append({Kind::SaveFile, title, false, path});
    return *this;
}

ScriptedDialogs::Step ScriptedDialogs::take(Kind kind, const QString& text) {
    shown_ << text;
    if (queue_.isEmpty()) {
        failures_
            << QStringLiteral("unscripted %1: %2").arg(QString::fromLatin1(NameOf(kind)), text);
        // An unscripted box gets the defaults: No, an empty path so a file dialog reads as
        // cancelled, and Cancel.
        return {kind, text, false, {}};
    }
    Step step = queue_.takeFirst();
    const bool isDialog = kind == Kind::OpenFile || kind == Kind::SaveFile;
    const bool matches = step.ending ? text.endsWith(step.text) : step.text == text;
    // The kind must always match, but a file dialog step with an empty title accepts any title; on
    // a mismatch the scripted step's reply is still returned.
    if (step.kind != kind || (!(isDialog && step.text.isEmpty()) && !matches))
        failures_ << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                         .arg(QString::fromLatin1(NameOf(step.kind)), step.text,
                              QString::fromLatin1(NameOf(kind)), text);
    return step;
}

void ScriptedDialogs::inform(QWidget*, const QString& text) {
    take(Kind::Inform, text);
}

bool ScriptedDialogs::ask(QWidget*, const QString& text) {
    return take(Kind::Ask, text).yes;
}

ui::Dialogs::Answer ScriptedDialogs::askOrCancel(QWidget*, const QString& text) {
    return take(Kind::AskOrCancel, text).answer;
}

QString ScriptedDialogs::openFile(QWidget*, const ui::FileDialogRequest& request) {
    lastRequest_ = request;
    return take(Kind::OpenFile, request.title).path;
}

QString ScriptedDialogs::saveFile(QWidget*, const ui::FileDialogRequest& request) {
    lastRequest_ = request;
    return take(Kind::SaveFile, request.title).path;
}

} // namespace qc::test
