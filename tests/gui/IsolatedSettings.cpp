// Linked into every window test: the settings live in a folder of the test's own, gone when
// it ends, so that no test reads or changes the settings of the user who runs it.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void IsolateSettings() {
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder for the settings: %s", qPrintable(folder.errorString()));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder.path());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(IsolateSettings)
