#include "gui/toolkit/Printer.h"

#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/PdfPrinter.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace qc::ui {
namespace {

Error Failed(const QString& where, const char* reason) {
    return Error{where.toStdString(), reason};
}

// The toolkit hands the finished print-out to the print service when the painter ends, in
// this thread, and drops the service's answer: a queue that rejects jobs would lose the
// print-out without a word. The service's last answer is kept per thread, so a request of
// our own just before makes what is there afterwards the answer to the job.
bool FreshPrintServiceAnswer(const QString& printer) {
    cups_dest_t* destination =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toLocal8Bit().constData(), nullptr);
    if (!destination)
        return false;
    cupsFreeDests(1, destination);
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

Status JobAccepted(const QString& printer) {
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return Error{{},
                 "The printer " + printer.toStdString() +
                     " did not accept the job: " + cupsLastErrorString()};
}

class DefaultPrinter final : public Printer {
public:
    Status print(const QString& documentName, const QStringList& lines,
                 const QFont& font) override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return Error{{}, kNoDefaultPrinter};
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(documentName);
        // Where the service cannot be asked about the printer, its later answer would be
        // about something else: the job is then trusted to the toolkit alone.
        const bool answerTellsOfJob = FreshPrintServiceAnswer(info.printerName());
        if (Status printed = PrintLines(printer, info.printerName(), lines, font); !printed)
            return Doing(kCouldNotPrintTo, printed);
        return answerTellsOfJob ? JobAccepted(info.printerName()) : Status();
    }
};

Printer* g_installed = nullptr;

// Offers the print-out as a PDF file where there is no printer to print it on.
Status OfferPdf(QWidget* owner, const QString& documentName, const QStringList& lines,
                const QFont& font, const QString& folder, const QString& name) {
    Dialogs& dialogs = Dialogs::instance();
    if (!dialogs.ask(owner, QStringLiteral("No printer is set up. Do you want to save the "
                                           "print-out as a PDF file instead?")))
        return Status::Declined();
    // A file that is there is replaced only after Yes; No chooses again.
    const QString path =
        ChooseFileToSave(owner, FileDialogRequest{QStringLiteral("Save Print-out As"),
                                                  {QStringLiteral("PDF File (*.pdf)")},
                                                  QStringLiteral("pdf"),
                                                  folder,
                                                  false,
                                                  name});
    if (path.isEmpty())
        return Status::Declined();
    return PdfPrinter(path).print(documentName, lines, font);
}

} // namespace

Status PrintLines(QPagedPaintDevice& device, const QString& where, const QStringList& lines,
                  const QFont& font) {
    QPainter painter;
    if (!painter.begin(&device))
        return Failed(where, "The printout could not be started.");
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The painter's origin is the page's printable corner, and the device's height is
    // that of the printable area.
    const int pageHeight = device.height();
    int y = 0;
    for (const QString& line : lines) {
        if (y > 0 && y + metrics.height() > pageHeight) {
            if (!device.newPage()) {
                painter.end();
                return Failed(where, "The printout could not go on to a new page.");
            }
            y = 0;
        }
        painter.drawText(0, y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
    if (!painter.end())
        return Failed(where, "The printout could not be finished.");
    return {};
}

bool NoPrinterSetUp(const Status& printed) {
    return !printed.ok() && printed.error().file.empty() && printed.error().doing.empty() &&
           printed.error().reason == kNoDefaultPrinter;
}

QFont ListingFont() {
    const QString family = QStringLiteral("Lucida Console");
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    return font;
}

Status PrintListing(QWidget* owner, const QString& documentName, const QStringList& lines,
                    const QString& pdfFolder, const QString& pdfName) {
    const QFont font = ListingFont();
    const Status printed = Printer::instance().print(documentName, lines, font);
    if (!NoPrinterSetUp(printed))
        return printed;
    return OfferPdf(owner, documentName, lines, font, pdfFolder, pdfName);
}

Printer& Printer::instance() {
    static DefaultPrinter real;
    return g_installed ? *g_installed : real;
}

void Printer::install(Printer* printer) {
    g_installed = printer;
}

} // namespace qc::ui
