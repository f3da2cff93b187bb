#pragma once

#include "gui/toolkit/Printer.h"

#include <QString>

#include <utility>

class QPageLayout;

namespace qc::ui {

// The paper a PDF print-out is laid out on: the one the user's country prints on, with a
// margin most printers can print within, so that the file prints as it looks.
QPageLayout PdfPageLayout();
// The resolution a PDF print-out is laid out at, in dots per inch.
inline constexpr int PdfResolution = 1200;

// Prints into a PDF file instead of onto paper. An existing file is replaced only by a
// complete print-out: a failed one leaves it as it was.
class PdfPrinter final : public Printer {
public:
    explicit PdfPrinter(QString path) : path_(std::move(path)) {}

    Status print(const QString& documentName, const QStringList& lines, const QFont& font) override;

private:
    QString path_;
};

} // namespace qc::ui
