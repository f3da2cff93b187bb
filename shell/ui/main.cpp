#include "pool/Primary.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qc::Primary primary;
    const QStringList args = QApplication::arguments();
    primary.PoolPath = args.size() > 1 ? args.at(1).toStdString()
                                       : QDir(QApplication::applicationDirPath())
                                             .filePath(QStringLiteral("General.qcp"))
                                             .toStdString();
    qc::ui::MainWindow window(primary);
    window.show();
    return app.exec();
}
