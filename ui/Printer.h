#pragma once

#include "pool/Result.h"

#include <QString>
#include <QStringList>

#include <utility>

class QFont;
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
    // unless a test installed its own. With no default printer set up it fails, telling
    // so, rather than print nowhere.
    static Printer& instance();
    // Installs a replacement (a test's); nullptr returns to the default printer.
    static void install(Printer* printer);
};

// The font of every print-out: "Lucida Console" at 8 points, or the system's fixed-pitch
// font at 8 points where that family is missing.
QFont ListingFont();

// Prints a listing, one printed line per entry, on the installed printer in ListingFont.
// The failure comes back to be told over `owner`.
Status PrintListing(QWidget* owner, const QString& documentName, const QStringList& lines);

// Prints into a PDF file instead of onto paper; the file is replaced.
class PdfPrinter final : public Printer {
public:
    explicit PdfPrinter(QString path) : path_(std::move(path)) {}

    Status print(const QString& documentName, const QStringList& lines, const QFont& font) override;

private:
    QString path_;
};

} // namespace qc::ui
