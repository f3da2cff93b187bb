/*
 * Shows the program's message boxes and file dialogs through Dialogs::instance, which returns a
 * replacement set with install, or else a RealDialogs that runs real Qt dialogs titled with the
 * program's name.
 */
#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qc::ui {
namespace {

const QString kTitle = QStringLiteral("Quorumcraft");

// Messages keep the CR LF line breaks of the program's texts; a label breaks lines at LF
// alone. Shown as plain text, so a file name that looks like markup is shown as it is.
void Prepare(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    // Text of two lines joined by CR LF is shown as two lines, without a stray CR.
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
        // Any way of closing the box other than Yes, No included, answers false.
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
        // AnyFile lets the open dialog return a name that does not exist yet; a cancelled dialog
        // or an empty selection returns an empty string, and of several selections only the first
        // counts.
        if (mode == QFileDialog::AcceptOpen)
            dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

Dialogs* g_installed = nullptr;

} // namespace

Dialogs& Dialogs::instance() {
    static RealDialogs real;
    // The installed pointer is not owned here, and install(nullptr) brings back the real dialogs.
    return g_installed ? *g_installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    g_installed = dialogs;
}

} // namespace qc::ui
