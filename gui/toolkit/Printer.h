#pragma once

#include "pool/Result.h"

#include <QString>
#include <QStringList>

class QFont;
class QPagedPaintDevice;
class QWidget;

namespace qc::ui {

// Every printout of the program goes through here, so that a test can print to a file
// instead of a real printer, and so that a failure comes back as a Status to tell.
class Printer {
public:
    virtual ~Printer() = default;

    // Prints `lines` top to bottom in `font`, one under the next, going on to a new page
    // when one is full. `documentName` is what a print queue shows for the job.
    virtual Status print(const QString& documentName, const QStringList& lines,
                         const QFont& font) = 0;

    // The program's instance: the system's default printer, without a printer dialog,
    // unless a test installed its own. With no default printer set up it fails with
    // kNoDefaultPrinter (see NoPrinterSetUp), rather than print nowhere.
    static Printer& instance();
    // Installs a replacement (a test's); nullptr returns to the default printer.
    static void install(Printer* printer);
};

// The reason a printer gives when the system has no default printer to print on.
inline constexpr char kNoDefaultPrinter[] = "No default printer is set up.";
// What leads the message of a print-out that failed.
inline constexpr char kCouldNotPrintTo[] = "Could not print to";

// How every printer lays a print-out out on its `device`, already set up for the
// destination: the lines top to bottom in `font`, going on to a new page when one is full.
// `where` names the destination in a failure.
Status PrintLines(QPagedPaintDevice& device, const QString& where, const QStringList& lines,
                  const QFont& font);

// Whether a print-out failed only because no printer is set up: then the user is offered
// a PDF file instead of a message they could do nothing about.
bool NoPrinterSetUp(const Status& printed);

// The font of every print-out: "Lucida Console" at 8 points, or the system's fixed-pitch
// font at 8 points where that family is missing.
QFont ListingFont();

// Prints a listing, one printed line per entry, on the installed printer in ListingFont.
// Where no printer is set up, asks over `owner` whether to save the print-out as a PDF
// file instead, and where: the save dialog starts in `pdfFolder` suggesting `pdfName`
// (either may be empty). The failure comes back to be told over `owner`; a question
// answered No, or a cancelled file dialog, is a declined (silent) one.
Status PrintListing(QWidget* owner, const QString& documentName, const QStringList& lines,
                    const QString& pdfFolder = {}, const QString& pdfName = {});

} // namespace qc::ui
