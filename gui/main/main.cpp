#include "editors/ProfileEditor.h"
#include "gui/main/Launcher.h"
#include "gui/main/RecentPoolSettings.h"
#include "gui/toolkit/Dialogs.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The name the data folder is found by, and the name and version --version tells.
void NameProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Quorumcraft"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QC_VERSION));
}

// Parses the command line, or prints the help, the version or the mistake and ends the
// program. Returns the pool arguments as they came.
QStringList ParseCommandLine(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Forms work teams from a pool of people."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("pool"),
        QStringLiteral("The pool file to open (.qcp; a .cwp pool is converted to a .qcp copy "
                       "beside it). Without it, the default pool General.qcp."),
        QStringLiteral("[pool]"));
    parser.process(app);
    return parser.positionalArguments();
}

// Whether only text is asked for, which a terminal without a display can be given.
bool AsksForText(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (AsksForText(argc, argv)) {
        QCoreApplication console(argc, argv);
        NameProgram();
        ParseCommandLine(console); // ends the program
    }
    QApplication app(argc, argv);
    NameProgram();
    // Matches the windows to the desktop entry, for its name and icon in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(QC_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    std::vector<std::string> arguments;
    for (const QString& argument : ParseCommandLine(app))
        arguments.push_back(QFile::encodeName(argument).toStdString());
    // Installed, the program keeps its default pool in the user's data folder.
    const std::string programFolder = qc::ProgramPoolFolder(
        QFile::encodeName(QApplication::applicationDirPath()).toStdString(), QC_BUILD_FOLDER);
    const std::string dataFolder =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .toStdString();

    qc::Primary primary;
    // The profile editor's state lives from start-up on, before the main window's first
    // Refresh, so that every load of the attribute set reaches it.
    qc::ProfileEditor profileEditor(primary.Pool, primary.Editors, qc::PoolReloader(primary),
                                    qc::RulesFollower(primary));
    const auto converted =
        qc::StartUp(primary, arguments, programFolder, dataFolder, [](const std::string& question) {
            return qc::ui::Dialogs::instance().ask(nullptr, QString::fromStdString(question));
        });
    if (converted.ok() && *converted)
        qc::ui::Dialogs::instance().inform(nullptr, QString::fromLatin1(qc::ConvertedMessage));
    // The pool the program starts with, named or the default, is one the user opened.
    if (converted.ok())
        qc::ui::RememberRecentPool(primary.Pool.PoolPath);

    qc::ui::Launcher launcher(primary, profileEditor);
    if (!converted.ok())
        launcher.tellOnceShown(converted.status());
    launcher.start();
    return QApplication::exec();
}
