#pragma once

#include <QString>
#include <QStringList>

namespace qc::test {

// The text of a PDF as pdftotext (poppler-utils) lays it out, one string a page. False,
// with a warning that says why, when it cannot be read; a missing pdftotext fails too,
// since nothing else here can read a print-out.
bool PdfPages(const QString& path, QStringList* pages);

// Empty when the printed pages show exactly the listing's lines, in order; otherwise what
// differs. Blank lines leave no text to compare; a tab-indented line must come out
// indented further than the page's first line.
QString PrintedMismatch(const QStringList& pages, const QStringList& lines);

} // namespace qc::test
