// Prints through a real print service: run under with-private-cups.sh, which sets up a
// default printer whose queue prints into the PDF file named in QC_PRINT_OUTPUT.

#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/toolkit/Printer.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/TeamGains.h"

#include "Child.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "support/Pools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// The main window over a pool of three, with the teams it recommended ready to print.
struct TeamsToPrint {
    explicit TeamsToPrint(const QTemporaryDir& folder) {
        p.Pool.PoolPath = folder.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(p.Pool.PoolPath,
                        {test::Person("Ames", "Alice", "Clerk"),
                         test::Person("Berg", "Bo", "Clerk"), test::Person("Cole", "Cy", "Clerk")});
        window = std::make_unique<MainWindow>(p, profiles);
        prepared = window->takePreparationFailure().ok();
        test::Child<QPushButton>(window.get(), "cmdSelectAll")->click();
        test::Child<QPushButton>(window.get(), "cmdCalculate")->click();
    }

    bool recommended() const {
        return prepared &&
               !test::Child<QPlainTextEdit>(window.get(), "txtResults")->toPlainText().isEmpty();
    }

    Primary p;
    ProfileEditor profiles{p.Pool, p.Editors, PoolReloader(p)};
    std::unique_ptr<MainWindow> window;
    bool prepared = false;
};

// Runs one of the print service's administration tools on the test's queue.
bool Administer(const QString& tool, QStringList arguments) {
    QProcess process;
    arguments << QStringLiteral("QcTestPrinter");
    process.start(tool, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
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

    // A queue that takes no jobs loses the print-out: the user hears why instead of waiting
    // at the printer, both from the printing itself and from the main window's Print.
    void aQueueThatRejectsJobsIsTold() {
        QVERIFY(Administer(QStringLiteral("cupsreject"),
                           {QStringLiteral("-r"), QStringLiteral("Out of toner")}));
        const auto accept = qScopeGuard([] { Administer(QStringLiteral("cupsaccept"), {}); });
        const QString told = QStringLiteral("The printer QcTestPrinter did not accept the job: "
                                            "Destination \"QcTestPrinter\" is not accepting "
                                            "jobs.");
        Status printed;
        {
            test::ScriptedDialogs dialogs;
            printed = PrintListing(nullptr, QStringLiteral("Teams"), {QStringLiteral("Team 1")});
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join(QLatin1Char('\n'))));
        }
        QCOMPARE(QString::fromStdString(printed.error().Message()), told);

        QTemporaryDir folder;
        TeamsToPrint teams(folder);
        QVERIFY(teams.recommended());
        test::ScriptedDialogs dialogs;
        dialogs.expectInform(told);
        test::Child<QPushButton>(teams.window.get(), "cmdPrint")->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join(QLatin1Char('\n'))));
        QVERIFY(!QFile::exists(output_));
    }

    void theMainWindowPrintsTheTeams() {
        QTemporaryDir folder;
        TeamsToPrint teams(folder);
        QVERIFY(teams.recommended());
        QStringList lines;
        for (const std::string& line : PrintedTeamListing(teams.p))
            lines << QString::fromStdString(line);
        {
            test::ScriptedDialogs dialogs;
            test::Child<QPushButton>(teams.window.get(), "cmdPrint")->click();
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
