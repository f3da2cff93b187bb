/*
 * Sends listings to a printer or a PDF file: the default printer and PdfPrinter each set up a
 * QPrinter and hand it to PrintOn, which draws the lines page by page and turns each failure into
 * a Status naming the destination. Printer::instance gives the printer a test installed, or else
 * the default one.
 */
#include "ui/Printer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qc::ui {
namespace {

Error Failed(const QString& file, const char* reason) {
    return Error{file.toStdString(), reason};
}

// Lays the lines out on `printer`, already set up for its destination. `where` names the
// destination in a failure.
Status PrintOn(QPrinter& printer, const QString& where, const QStringList& lines,
               const QFont& font) {
    QPainter painter;
    if (!painter.begin(&printer))
        return Failed(where, "The printout could not be started.");
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The painter's origin is the page's printable corner, so a page holds this much.
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = 0;
    for (const QString& line : lines) {
        // A new page starts only once something is on the current one, so a line taller than a
        // page is still drawn instead of page after page being started.
        if (y > 0 && y + metrics.height() > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                return Failed(where, "The printout could not go on to a new page.");
            }
            y = 0;
        }
        // Text is drawn at its baseline, ascent below the line's top; the next line starts one
        // line spacing lower, which includes the font's leading.
        painter.drawText(0, y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
    if (!painter.end())
        return Failed(where, "The printout could not be finished.");
    return {};
}

class DefaultPrinter final : public Printer {
public:
    Status print(const QString& documentName, const QStringList& lines,
                 const QFont& font) override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // With no default printer the failure names no file, since there is no printer name to
        // give.
        if (info.isNull())
            return Failed({}, "No default printer is set up.");
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(documentName);
        return PrintOn(printer, info.printerName(), lines, font);
    }
};

Printer* g_installed = nullptr;

} // namespace

Status PdfPrinter::print(const QString& documentName, const QStringList& lines, const QFont& font) {
    QPrinter printer(QPrinter::HighResolution);
    // PdfFormat with an output file name makes the QPrinter write a PDF instead of printing; the
    // same path names the destination in failures.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path_);
    printer.setDocName(documentName);
    return PrintOn(printer, path_, lines, font);
}

QFont ListingFont() {
    const QString family = QStringLiteral("Lucida Console");
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    return font;
}

Status PrintListing(QWidget*, const QString& documentName, const QStringList& lines) {
    return Printer::instance().print(documentName, lines, ListingFont());
}

Printer& Printer::instance() {
    static DefaultPrinter real;
    return g_installed ? *g_installed : real;
}

void Printer::install(Printer* printer) {
    g_installed = printer;
}

} // namespace qc::ui
