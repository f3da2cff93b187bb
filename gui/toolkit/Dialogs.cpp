/*
 * Every message box and file dialog of the program goes through the replaceable Dialogs instance,
 * whose real form builds modal QMessageBox and QFileDialog windows titled "Quorumcraft". File
 * dialogs are set up by PrepareFileDialog, which fits the name-only icon provider so listing a
 * folder never opens its files. The Choose helpers loop over instance(), so a test that installed
 * its own Dialogs scripts both the file choice and the follow-up questions.
 */
#include "gui/toolkit/Dialogs.h"

#include "gui/toolkit/Tell.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>

namespace qc::ui {
namespace {

const QString kTitle = QStringLiteral("Quorumcraft");

// The standard provider asks the MIME database about each file, which reads the file when
// its name does not settle the kind.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    // Folders get the generic folder icon; a file gets the theme icon named by its extension's
    // MIME type, falling back to the generic file icon when the theme has none.
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        const QIcon standard = QFileIconProvider::icon(QAbstractFileIconProvider::File);
        return QIcon::fromTheme(kind(info).iconName(), standard);
    }

    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = kind(info);
        // Falls back to the MIME name when the database holds no description for the type.
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType kind(const QFileInfo& info) {
        // Only the name is passed and matching is by extension, so the file is never opened; an
        // unknown extension gives the database's default type.
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Messages keep the CR LF line breaks of the program's texts; a label breaks lines at LF
// alone. Shown as plain text, so a file name that looks like markup is shown as it is.
void Prepare(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    // "a\r\nb" becomes "a\nb"; a lone "\r" is left as it is.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

class RealDialogs final : public Dialogs {
public:
    void inform(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, kTitle, {}, QMessageBox::Ok, parent);
        Prepare(box, text);
        box.exec();
    }

    bool ask(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, kTitle, {}, QMessageBox::Yes | QMessageBox::No,
                        parent);
        Prepare(box, text);
        return box.exec() == QMessageBox::Yes;
    }

    Answer askOrCancel(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, kTitle, {},
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        // Enter gives Yes and Esc gives Cancel; any other result of exec, such as closing the box,
        // also maps to Cancel below.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        Prepare(box, text);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    QString openFile(QWidget* parent, const FileDialogRequest& request) override {
        return run(parent, request, QFileDialog::AcceptOpen);
    }

    QString saveFile(QWidget* parent, const FileDialogRequest& request) override {
        return run(parent, request, QFileDialog::AcceptSave);
    }

private:
    static QString run(QWidget* parent, const FileDialogRequest& request,
                       QFileDialog::AcceptMode mode) {
        QFileDialog dialog(parent, request.title, request.folder);
        PrepareFileDialog(dialog, request, mode == QFileDialog::AcceptSave);
        // Empty both when cancelled and when nothing was selected; of several selected files only
        // the first is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

// Not owned: whoever installs it must keep it alive until install(nullptr) or the program's end.
Dialogs* g_installed = nullptr;

} // namespace

Dialogs& Dialogs::instance() {
    // Built on the first call and kept for the program's life, even while a replacement is
    // installed.
    static RealDialogs real;
    return g_installed ? *g_installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    g_installed = dialogs;
}

const QAbstractFileIconProvider& NameOnlyFileIcons() {
    static const NameOnlyIconProvider provider;
    return provider;
}

void PrepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save) {
    // The platform's own dialog would guess kinds its own way: ours keeps to the names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The setter takes a non-const pointer; the provider is a static that outlives every dialog.
    dialog.setIconProvider(const_cast<QAbstractFileIconProvider*>(&NameOnlyFileIcons()));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // AnyFile lets an open dialog accept a name not yet there, which ChooseFileToOpenOrCreate then
    // asks about.
    if (!save)
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else // the question is asked by ChooseFileToSave, the same for every dialog
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (save && !request.name.isEmpty())
        dialog.selectFile(request.name);
}

QString CreateFileQuestion(const QString& path) {
    return QStringLiteral("%1\r\nThis file does not exist.\r\nDo you want to create it?")
        .arg(QFileInfo(path).fileName());
}

QString ReplaceFileQuestion(const QString& path) {
    return QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
        .arg(QFileInfo(path).fileName());
}

FileDialogRequest BesidePool(FileDialogRequest request, const std::string& poolPath,
                             const QString& ending) {
    // No pool path leaves the request exactly as given.
    if (poolPath.empty())
        return request;
    const QFileInfo pool(QFile::decodeName(poolPath.c_str()));
    // A relative path is made whole against the current folder; the suggested name uses
    // completeBaseName, so "a.b.qcp" gives "a.b" before the ending.
    if (QFileInfo(pool.absolutePath()).isDir())
        request.folder = pool.absolutePath();
    if (!ending.isEmpty())
        request.name = pool.completeBaseName() + ending;
    return request;
}

QString ChooseFileToOpenOrCreate(QWidget* parent, const FileDialogRequest& request) {
    // Repeats with the same request until the user cancels, picks an existing file, or answers
    // Yes; No reopens the dialog in the request's folder, not the last one browsed.
    for (;;) {
        const QString path = Dialogs::instance().openFile(parent, request);
        if (path.isEmpty() || QFileInfo::exists(path) ||
            Dialogs::instance().ask(parent, CreateFileQuestion(path)))
            return path;
    }
}

QString ChooseFileToSave(QWidget* parent, const FileDialogRequest& request) {
    // Every path is passed to the three-argument form with a refuse that returns a
    // default-constructed Status.
    return ChooseFileToSave(parent, request, [](const QString&) { return Status(); });
}

QString ChooseFileToSave(QWidget* parent, const FileDialogRequest& request,
                         const std::function<Status(const QString& path)>& refuse) {
    for (;;) {
        const QString path = Dialogs::instance().saveFile(parent, request);
        // Asking whether to replace a file that will be refused anyway would only mislead.
        if (!path.isEmpty() && !Tell(parent, refuse(path)))
            return {};
        // A dangling link counts as there: writing would go where it points.
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so isSymLink is checked too.
        if (path.isEmpty() || !(info.exists() || info.isSymLink()) ||
            Dialogs::instance().ask(parent, ReplaceFileQuestion(path)))
            return path;
    }
}

} // namespace qc::ui
