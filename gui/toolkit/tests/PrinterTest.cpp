/*
 * Qt Test cases for printing listings and for what happens when printing fails. Each test swaps in
 * a Printer through Printer::install: either a PdfPrinter writing into a temporary folder, or
 * NoPrinter. It then prints through PrintListing or Printer::instance() and reads the PDF's text
 * back with test::PdfPages, comparing it line by line with test::PrintedMismatch. Dialogs are
 * answered by test::ScriptedDialogs in the order they are expected, so the fallback from a missing
 * printer to a saved PDF can be driven without a user.
 */
#include "gui/toolkit/Printer.h"
#include "gui/toolkit/PdfPrinter.h"

#include "PdfText.h"
#include "ScriptedDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qc;
using namespace qc::ui;

namespace {

// Numbered 1 to count, so each line of a multi-page listing is distinct when compared; a count of
// 0 gives an empty list.
QStringList Lines(int count) {
    QStringList lines;
    for (int k = 1; k <= count; ++k)
        lines << QStringLiteral("Team %1: Ames, Berg, Cole").arg(k);
    return lines;
}

// A listing as the main window prints it: a heading, blank lines, members indented by a tab.
QStringList TeamsListing() {
    return {QStringLiteral("Team(s)"),       {},
            QStringLiteral("Team 1"),        {},
            QStringLiteral("\tAmes, Alice"), QStringLiteral("\tBerg, Bo (Sales)")};
}

// A printer without any printer behind it, as the system reports it.
class NoPrinter final : public Printer {
public:
    // Fails every job the way a missing default printer does, counting the calls so a test can
    // check the printer was asked exactly once before any fallback.
    Status print(const QString&, const QStringList&, const QFont&) override {
        ++jobs;
        return Error{{}, kNoDefaultPrinter};
    }
    int jobs = 0;
};

// How many lines a page of a PDF print-out holds: worked out from the font the print-out
// is in, as it measures on the device it is drawn on, and the paper it is laid out on, so
// that the count holds whatever fonts and paper the machine has. A line needs its height
// below its top; the next line's top is one line spacing further down.
int LinesPerPdfPage() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(PdfResolution);
    writer.setPageLayout(PdfPageLayout());
    const QFontMetrics metrics(ListingFont(), &writer);
    return 1 + (writer.height() - metrics.height()) / metrics.lineSpacing();
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty array, so a comparison with the expected contents fails
    // instead of aborting the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT

private slots:
    void listingComesOutLineByLine_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("teams") << TeamsListing() << 1;
        const int page = LinesPerPdfPage();
        qInfo("A page of the print-out holds %d lines of %s at %g points.", page,
              qPrintable(QFontInfo(ListingFont()).family()), ListingFont().pointSizeF());
        // Guards the rows below against a font or paper so large that the page-boundary cases
        // would say little.
        QVERIFY2(page > 10, qPrintable(QStringLiteral("a page holds %1 lines").arg(page)));
        QTest::newRow("a full page") << Lines(page) << 1;
        // One line past a full page must spill onto a second, and two full pages plus a line onto
        // a third.
        QTest::newRow("a line more") << Lines(page + 1) << 2;
        QTest::newRow("two pages and a line") << Lines(2 * page + 1) << 3;
    }

    void listingComesOutLineByLine() {
        QFETCH(QStringList, lines);
        QFETCH(int, pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Teams.pdf"));
        PdfPrinter pdf(path);
        Printer::install(&pdf);
        const Status printed = PrintListing(nullptr, QStringLiteral("Teams"), lines);
        // The PdfPrinter is a local, so it is uninstalled before any check can return early and
        // leave it installed.
        Printer::install(nullptr);
        QVERIFY2(printed.ok(), printed.error().Message().c_str());

        QStringList text;
        QVERIFY(test::PdfPages(path, &text));
        QCOMPARE(text.size(), pages);
        const QString mismatch = test::PrintedMismatch(text, lines);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Only the finished file is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Teams.pdf")});
    }

    void aFailedPdfSaysWhereAndWhy_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder")
            << QStringLiteral("missing/Teams.pdf") << QStringLiteral("No such file or directory");
        // Every write fails there as on a full disk.
        QTest::newRow("full disk")
            << QStringLiteral("/dev/full") << QStringLiteral("No space left on device");
    }

    void aFailedPdfSaysWhereAndWhy() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // A relative path lands inside the temporary folder, while an absolute one such as
        // /dev/full is returned by QDir::filePath unchanged.
        const QString target = QDir(dir.path()).filePath(path);
        const Status printed = PdfPrinter(target).print(QStringLiteral("Teams"), Lines(3), QFont());
        QVERIFY(!printed.ok());
        QCOMPARE(QString::fromStdString(printed.error().Message()),
                 QStringLiteral("Could not print to %1: %2").arg(target, reason));
        // A failed PDF must leave no partial or temporary file behind.
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void withoutAPrinterAPdfIsOffered_data() {
        QTest::addColumn<bool>("wantsPdf");
        QTest::addColumn<QString>("chosen"); // empty: the save dialog is cancelled
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        QTest::newRow("no") << false << QString() << false << false;
        QTest::newRow("yes, cancelled") << true << QString() << false << false;
        QTest::newRow("yes, new file") << true << QStringLiteral("Teams.pdf") << false << false;
        QTest::newRow("yes, existing file, keep it")
            << true << QStringLiteral("Teams.pdf") << true << false;
        QTest::newRow("yes, existing file, replace it")
            << true << QStringLiteral("Teams.pdf") << true << true;
    }

    void withoutAPrinterAPdfIsOffered() {
        QFETCH(bool, wantsPdf);
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        // An empty path stands for a cancelled save dialog in the rows above.
        const QString path = chosen.isEmpty() ? QString() : dir.filePath(chosen);
        const QByteArray old = "an earlier print-out";
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        NoPrinter none;
        Printer::install(&none);
        Status printed;
        {
            test::ScriptedDialogs dialogs;
            // Scripted in the order the dialogs must appear; the replace question comes only after
            // a file has been chosen.
            dialogs.expectAsk(QStringLiteral("No printer is set up. Do you want to save the "
                                             "print-out as a PDF file instead?"),
                              wantsPdf);
            if (wantsPdf)
                dialogs.expectSaveFile(path, QStringLiteral("Save Print-out As"));
            if (exists) {
                dialogs.expectAsk(
                    QStringLiteral("Teams.pdf already exists.\r\nDo you want to replace it?"),
                    replace);
                // No chooses again; this time the dialog is cancelled.
                if (!replace)
                    dialogs.expectSaveFile({}, QStringLiteral("Save Print-out As"));
            }
            // The folder and suggested name passed here are what the save dialog is checked to
            // start from below.
            printed = PrintListing(nullptr, QStringLiteral("Teams"), TeamsListing(), dir.path(),
                                   QStringLiteral("Sales Teams.pdf"));
            // Fails if any scripted dialog was not shown, or if one appeared that was not
            // expected.
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join(QLatin1Char('\n'))));
            if (wantsPdf) {
                const FileDialogRequest request = dialogs.lastRequest();
                QCOMPARE(request.filters, QStringList{QStringLiteral("PDF File (*.pdf)")});
                QCOMPARE(request.defaultSuffix, QStringLiteral("pdf"));
                // Where the caller asked it to start, with the name it suggested.
                QCOMPARE(request.folder, dir.path());
                QCOMPARE(request.name, QStringLiteral("Sales Teams.pdf"));
            }
        }
        Printer::install(nullptr);
        // Every row reaches the printer exactly once; the PDF offer follows from its failure, not
        // from a second attempt.
        QCOMPARE(none.jobs, 1);

        // For example, in the row "yes, existing file, keep it" a path is chosen and exists, but
        // replace is false, so nothing is written and the earlier contents must survive.
        const bool written = !path.isEmpty() && (!exists || replace);
        if (!written) {
            // Declined: stopped, with nothing to tell and nothing touched.
            QVERIFY(!printed.ok());
            // An empty message marks a stop the user chose, which the caller should not report as
            // an error.
            QCOMPARE(printed.error().Message(), std::string());
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                     exists ? QStringList{chosen} : QStringList());
            if (exists)
                QCOMPARE(Contents(path), old);
            return;
        }
        QVERIFY2(printed.ok(), printed.error().Message().c_str());
        QStringList text;
        QVERIFY(test::PdfPages(path, &text));
        const QString mismatch = test::PrintedMismatch(text, TeamsListing());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{chosen});
    }

    void withoutADefaultPrinterThePrintoutFails() {
        // Depends on the machine's real printer set-up, so the test skips on a developer's machine
        // but fails on a build machine where CI is set.
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            // A build machine must be set up without one; a developer's may have one.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("this machine has a default printer; the test needs none");
            QSKIP("this machine has a default printer");
        }
        const Status printed =
            Printer::instance().print(QStringLiteral("Teams"), Lines(3), QFont());
        // The caller must be able to recognise this failure as a missing printer, which is what
        // leads it to offer a PDF.
        QVERIFY(NoPrinterSetUp(printed));
        QCOMPARE(QString::fromStdString(printed.error().Message()),
                 QStringLiteral("No default printer is set up."));
    }

    void anInstalledPrinterTakesOver() {
        QTemporaryDir dir;
        PdfPrinter pdf(dir.filePath(QStringLiteral("Pool.pdf")));
        Printer::install(&pdf);
        const Status printed = Printer::instance().print(QStringLiteral("Pool"), Lines(2), QFont());
        Printer::install(nullptr);
        QVERIFY(printed.ok());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Pool.pdf"))));
        // Installing nullptr restores the default printer rather than leaving the local PdfPrinter
        // in place.
        QVERIFY(&Printer::instance() != &pdf);
    }
};

QTEST_MAIN(PrinterTest)
#include "PrinterTest.moc"
