/*
 * Puts up the program's message boxes and file pickers behind the Dialogs interface, all titled
 * with the program's name. Dialogs::instance returns whatever install last set, and otherwise a
 * built-in RealDialogs that runs modal Qt dialogs; install(nullptr) goes back to the built-in one.
 * Open and save share one routine that differs only in its accept mode.
 */
#include "shell/ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qc::ui {
namespace {

const QString kTitle = QStringLiteral("Quorumcraft");

class RealDialogs final : public Dialogs {
public:
    void inform(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool ask(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        // Any other way of closing the box, the No button included, counts as no.
        return box.exec() == QMessageBox::Yes;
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
        dialog.setAcceptMode(mode);
        dialog.setNameFilters(request.filters);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (mode == QFileDialog::AcceptOpen)
            dialog.setFileMode(QFileDialog::AnyFile);
        // A cancelled dialog, or one accepted with nothing selected, gives an empty string, which
        // callers can take as no choice.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

Dialogs* g_installed = nullptr;

} // namespace

Dialogs& Dialogs::instance() {
    static RealDialogs real;
    return g_installed ? *g_installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    g_installed = dialogs;
}

} // namespace qc::ui
