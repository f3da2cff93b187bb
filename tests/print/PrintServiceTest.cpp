// Prints through a real print service: run under with-private-cups.sh, which sets up a
// default printer whose queue prints into the PDF file named in QC_PRINT_OUTPUT.

#include "output/TeamListing.h"
#include "session/Primary.h"
#include "shell/ui/MainWindow.h"
#include "ui/Printer.h"

#include "Child.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "support/Pools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qc;
using namespace qc::ui;

namespace {

// The PDF the queue printed, once it is whole (the driver wraps it in printer commands, so
// its end mark is not the file's end); empty when it came out as expected, otherwise what
// came out instead.
QString WaitForPrintout(const QString& path, const QStringList& lines) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        QStringList pages;
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("%%EOF") &&
            test::PdfPages(path, &pages)) {
            return test::PrintedMismatch(pages, lines);
        }
        QTest::qWait(200);
    }
    return QStringLiteral("the print queue wrote no complete file within a minute");
}

} // namespace

class PrintServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        output_ = qEnvironmentVariable("QC_PRINT_OUTPUT");
        if (output_.isEmpty())
            QFAIL("QC_PRINT_OUTPUT is not set: run under tests/print/with-private-cups.sh");
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(), "the print service has no default");
    }

    // The queue writes each job's file anew; without the last one, a print-out that never
    // came cannot pass for one that did.
    void init() {
        QFile::remove(output_);
        QVERIFY(!QFile::exists(output_));
    }

    void aListingComesOutOfTheDefaultPrinter() {
        const QStringList lines = {
            QStringLiteral("Team(s)"),       {},
            QStringLiteral("Team 1"),        {},
            QStringLiteral("\tAmes, Alice"), QStringLiteral("\tBerg, Bo (Sales)")};
        Status printed;
        {
            // With a printer there is nothing to ask: any box fails the test.
            test::ScriptedDialogs dialogs;
            printed = PrintListing(nullptr, QStringLiteral("Teams"), lines);
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join(QLatin1Char('\n'))));
        }
        QVERIFY2(printed.ok(), printed.error().Message().c_str());
        const QString mismatch = WaitForPrintout(output_, lines);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void theMainWindowPrintsTheTeams() {
        QTemporaryDir folder;
        const std::string pool = folder.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(pool,
                        {test::Person("Ames", "Alice", "Clerk"),
                         test::Person("Berg", "Bo", "Clerk"), test::Person("Cole", "Cy", "Clerk")});
        Primary p;
        p.Pool.PoolPath = pool;
        MainWindow window(p);
        QVERIFY(window.takePreparationFailure());
        test::Child<QPushButton>(&window, "cmdSelectAll")->click();
        test::Child<QPushButton>(&window, "cmdCalculate")->click();
        QVERIFY(!test::Child<QPlainTextEdit>(&window, "txtResults")->toPlainText().isEmpty());
        QStringList lines;
        for (const std::string& line : TeamListing(p.Teams, p.Pool.PoolPath))
            lines << QString::fromStdString(line);
        {
            test::ScriptedDialogs dialogs;
            test::Child<QPushButton>(&window, "cmdPrint")->click();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join(QLatin1Char('\n'))));
        }
        const QString mismatch = WaitForPrintout(output_, lines);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

private:
    QString output_;
};

QTEST_MAIN(PrintServiceTest)
#include "PrintServiceTest.moc"
