#include "editors/ProfileEditor.h"
#include "editors/ui/AttributeEditorWindow.h"
#include "editors/ui/ProfileEditorWindow.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/StartUp.h"
#include "shell/ui/Launcher.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RecentPoolSettings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorumcraft"));
    // Where the settings (the recent pools) are kept between runs.
    QApplication::setOrganizationName(QStringLiteral("Quorumcraft"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    std::vector<std::string> arguments;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        arguments.push_back(QFile::encodeName(args.at(i)).toStdString());
    const std::string programFolder =
        QFile::encodeName(QApplication::applicationDirPath()).toStdString();
    const std::string dataFolder =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .toStdString();

    qc::Primary primary;
    // The profile editor's state lives from start-up on, before the main window's first
    // Refresh, so that every load of the attribute set reaches it.
    qc::ProfileEditor profileEditor(primary.Pool, primary.Editors, qc::PoolReloader(primary));
    const auto converted = qc::StartUp(primary, arguments, programFolder, dataFolder);
    if (converted.ok() && *converted)
        qc::ui::Dialogs::instance().inform(nullptr, QString::fromLatin1(qc::ConvertedMessage));
    // The pool the program starts with, named or the default, is one the user opened.
    if (converted.ok())
        qc::ui::RememberRecentPool(primary.Pool.PoolPath);

    qc::ui::Launcher launcher(primary, [&](qc::ui::MainWindow& window) {
        window.profileEditor = [&](QWidget* owner) {
            qc::ui::OpenProfileEditor(profileEditor, owner);
        };
        window.attributeEditor = [&](QWidget* owner) {
            qc::ui::OpenAttributeEditor(primary.Pool, primary.Editors, owner);
        };
        window.promptToSaveProfile = [&](QWidget* owner) {
            return qc::ui::PromptToSaveProfile(profileEditor, owner);
        };
        window.showFirstProfile = [&] { return profileEditor.Create(); };
    });
    if (!converted.ok())
        launcher.tellOnceShown(converted.status());
    launcher.start();
    return QApplication::exec();
}
