#pragma once

#include "pool/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

namespace qc::ui {

// A standard open or save dialog, as a window asks for it.
struct FileDialogRequest {
    QString title;
    QStringList filters; // e.g. "Quorumcraft Pool Files (*.qcp)"
    QString defaultSuffix;
    QString folder;         // where the dialog starts; empty for the platform's choice
    bool mustExist = false; // an open dialog that takes only files that exist
    QString name = {};      // the file name a save dialog suggests in `folder`; may be empty
};

// A request that starts beside the pool at `poolPath` (as the file system spells it): in
// the pool's folder, made whole where the path is relative, and, where `ending` is given,
// suggesting the pool's name without its suffix followed by it ("Sales Teams.txt" for
// "Sales.qcp" and " Teams.txt"). A folder that is gone is left to the platform's choice.
FileDialogRequest BesidePool(FileDialogRequest request, const std::string& poolPath,
                             const QString& ending = {});

// Every message box and file dialog of the program goes through here, so that a test can
// script the answers instead of waiting on a real modal window.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An information or validation message with an OK button, titled "Quorumcraft".
    virtual void inform(QWidget* parent, const QString& text) = 0;
    // A question with Yes and No buttons, titled "Quorumcraft"; true for Yes.
    virtual bool ask(QWidget* parent, const QString& text) = 0;
    // A question with Yes, No and Cancel buttons, as before closing with changes; Esc or
    // closing the box is Cancel.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askOrCancel(QWidget* parent, const QString& text) = 0;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString saveFile(QWidget* parent, const FileDialogRequest& request) = 0;

    // The program's instance: real boxes unless a test installed its own.
    static Dialogs& instance();
    // Installs a replacement (a test's); nullptr returns to the real boxes.
    static void install(Dialogs* dialogs);
};

// An open dialog for a file that may not exist yet: a name that is not there is taken
// only after Yes to creating it; No shows the dialog again. Empty when cancelled.
QString ChooseFileToOpenOrCreate(QWidget* parent, const FileDialogRequest& request);
// A save dialog: a file that exists is chosen only after Yes to replacing it; No shows
// the dialog again, so that a file picked by mistake is not lost. Empty when cancelled.
QString ChooseFileToSave(QWidget* parent, const FileDialogRequest& request);
// The same, where some files may never be written (the pool's own): `refuse` says why a
// chosen path cannot be taken, and that is told at once, before any question about
// replacing it, and nothing is chosen.
QString ChooseFileToSave(QWidget* parent, const FileDialogRequest& request,
                         const std::function<Status(const QString& path)>& refuse);

// Sets up a file dialog as the program shows it: in the request's folder, a save dialog
// with its suggested name filled in. The dialog tells files' kinds by their
// names alone: guessing from the content opens and reads every file it lists, and a file
// that never ends (/proc/kmsg) would hang the program.
void PrepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save);
// The icons and kinds such a dialog shows, from the names alone.
const QAbstractFileIconProvider& NameOnlyFileIcons();

// The questions those two ask, naming the file.
QString CreateFileQuestion(const QString& path);
QString ReplaceFileQuestion(const QString& path);

} // namespace qc::ui
