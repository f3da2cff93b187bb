#include "gui/toolkit/Dialogs.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace qc;

// The file dialogs tell a file's kind by its name alone: guessing from the content reads
// every file listed, and one that never ends (/proc/kmsg) hangs the program.
class DialogsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // A file whose content says PDF under a name that does not, and the other way round.
    void writeFiles() {
        for (const auto& [name, content] :
             {std::pair{"blob", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"},
              std::pair{"notes.pdf", "plain words, no PDF at all\n"}}) {
            QFile file(dir_.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writeFiles();
    }

    void kindsComeFromTheNamesAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("PDF content, no suffix") << "blob" << false;
        QTest::newRow("text content, .pdf") << "notes.pdf" << true;
    }

    void kindsComeFromTheNamesAlone() {
        QFETCH(QString, name);
        QFETCH(bool, pdf);
        const QFileInfo file(dir_.filePath(name));
        const QString kind = ui::NameOnlyFileIcons().type(file);
        QCOMPARE(kind.contains(QStringLiteral("PDF")), pdf);

        // And so does the dialog, which lists the folder through that provider.
        QFileDialog dialog(nullptr, QStringLiteral("Open"), dir_.path());
        ui::PrepareFileDialog(dialog, {QStringLiteral("Open"), {}, {}, dir_.path(), true}, false);
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        dialog.show();
        QTRY_VERIFY(model->index(file.filePath()).isValid() &&
                    !model->type(model->index(file.filePath())).isEmpty());
        QCOMPARE(model->type(model->index(file.filePath())).contains(QStringLiteral("PDF")), pdf);
        dialog.close();
    }

    // A dialog for a file that goes with a pool starts in the pool's folder, wherever the
    // program was started, and a save dialog suggests a name made from the pool's.
    void aDialogStartsBesideThePool_data() {
        QTest::addColumn<QString>("pool"); // relative to the scratch folder; empty: none
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("folder"); // relative to it too; "-" for none
        QTest::addColumn<QString>("name");
        QTest::newRow("teams export") << "Sales.qcp"
                                      << " Teams.txt"
                                      << ""
                                      << "Sales Teams.txt";
        QTest::newRow("dots in the name") << "Q3.north.qcp"
                                          << ".csv"
                                          << ""
                                          << "Q3.north.csv";
        QTest::newRow("open: no name") << "Sales.qcp"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("a folder that is gone") << "gone/Sales.qcp"
                                               << ".txt"
                                               << "-"
                                               << "Sales.txt";
        QTest::newRow("no pool") << ""
                                 << ".txt"
                                 << "-"
                                 << "";
    }

    void aDialogStartsBesideThePool() {
        QFETCH(QString, pool);
        QFETCH(QString, ending);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const QString poolPath = pool.isEmpty() ? QString() : dir_.filePath(pool);
        const ui::FileDialogRequest request =
            ui::BesidePool({QStringLiteral("Save"),
                            {QStringLiteral("Text File (*.txt)")},
                            QStringLiteral("txt"),
                            QString(),
                            false},
                           QFile::encodeName(poolPath).toStdString(), ending);
        QCOMPARE(request.folder, folder == QLatin1String("-") ? QString() : dir_.path());
        QCOMPARE(request.name, name);

        // A relative pool path (a pool named on the command line) gives the whole folder.
        if (!pool.isEmpty() && folder != QLatin1String("-")) {
            const QString before = QDir::currentPath();
            QVERIFY(QDir::setCurrent(dir_.path()));
            const ui::FileDialogRequest relative =
                ui::BesidePool({}, QFile::encodeName(pool).toStdString(), ending);
            QVERIFY(QDir::setCurrent(before));
            QCOMPARE(QFileInfo(relative.folder).canonicalFilePath(),
                     QFileInfo(dir_.path()).canonicalFilePath());
            QVERIFY(QFileInfo(relative.folder).isAbsolute());
        }

        // The real dialog opens there, with the name filled in for the user to keep or edit.
        if (folder == QLatin1String("-"))
            return;
        QFileDialog dialog;
        ui::PrepareFileDialog(dialog, request, true);
        QCOMPARE(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(dir_.path()).canonicalFilePath());
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        QCOMPARE(field->text(), name);
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
