#include "gui/toolkit/Dialogs.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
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
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
