/*
 * Tests the printing layer: a PdfPrinter that writes to a given path, the shared Printer instance,
 * and replacing that instance through Printer::install. Each test prints a titled list of team
 * lines, then checks the returned Status and, for PDFs, the file on disk.
 */
#include "ui/Printer.h"

#include <QFile>
#include <QFont>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qc;
using namespace qc::ui;

namespace {

// Builds count lines numbered from 1, such as "Team 1: Ames, Berg, Cole"; a count of zero or less
// gives an empty list.
QStringList Lines(int count) {
    QStringList lines;
    for (int k = 1; k <= count; ++k)
        lines << QStringLiteral("Team %1: Ames, Berg, Cole").arg(k);
    return lines;
}

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT

private slots:
    void pdfHoldsThePrintout_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("a few lines") << 3 << 1;
        // Far more than a page holds in this font, so the printout must go on.
        QTest::newRow("many lines") << 200 << 2;
    }

    void pdfHoldsThePrintout() {
        QFETCH(int, lines);
        QFETCH(int, pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Teams.pdf"));
        PdfPrinter printer(path);
        const Status printed = printer.print(QStringLiteral("Teams"), Lines(lines),
                                             QFont(QStringLiteral("Courier New"), 10));
        QVERIFY2(printed.ok(), printed.ok() ? "" : printed.error().Message().c_str());

        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // Over 1000 bytes shows content was written, not just a header; on failure the message
        // gives the actual size.
        QVERIFY2(bytes.size() > 1000, qPrintable(QString::number(bytes.size())));
        // Each page is an object of type /Page; the page tree is /Pages.
        const qsizetype pageObjects = bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") +
                                      bytes.count("/Type /Page/");
        // A short printout must be exactly one page, but a long one only at least the expected
        // count, since how many pages 200 lines fill depends on the font. Each counted pattern
        // needs a newline, space or slash after "Page", so "/Pages" is never counted.
        QVERIFY2(pages == 1 ? pageObjects == 1 : pageObjects >= pages,
                 qPrintable(QString::number(pageObjects)));
    }

    void pdfInAMissingFolderFails() {
        QTemporaryDir dir;
        // The "missing" folder is never created, so the file can't be opened; the error must name
        // this path and leave no file behind.
        const QString path = dir.filePath(QStringLiteral("missing/Teams.pdf"));
        PdfPrinter printer(path);
        const Status printed = printer.print(QStringLiteral("Teams"), Lines(3), QFont());
        QVERIFY(!printed.ok());
        QCOMPARE(QString::fromStdString(printed.error().file), path);
        QVERIFY(!QFile::exists(path));
    }

    void withoutADefaultPrinterThePrintoutFails() {
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            // A build machine must be set up without one; a developer's may have one.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("this machine has a default printer; the test needs none");
            QSKIP("this machine has a default printer");
        }
        const Status printed =
            Printer::instance().print(QStringLiteral("Teams"), Lines(3), QFont());
        QVERIFY(!printed.ok());
        QCOMPARE(QString::fromStdString(printed.error().Message()),
                 QStringLiteral("No default printer is set up."));
    }

    void anInstalledPrinterTakesOver() {
        QTemporaryDir dir;
        PdfPrinter pdf(dir.filePath(QStringLiteral("Pool.pdf")));
        Printer::install(&pdf);
        const Status printed = Printer::instance().print(QStringLiteral("Pool"), Lines(2), QFont());
        // Reset before any check, because a failing QVERIFY returns at once and would leave the
        // stack-held pdf installed after it is destroyed.
        Printer::install(nullptr);
        QVERIFY(printed.ok());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Pool.pdf"))));
        QVERIFY(&Printer::instance() != &pdf);
    }
};

QTEST_MAIN(PrinterTest)
#include "PrinterTest.moc"
