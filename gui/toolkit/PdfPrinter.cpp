#include "gui/toolkit/PdfPrinter.h"

#include "pool/AtomicFile.h"
#include "pool/FileIo.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>

namespace qc::ui {
namespace {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

QPageLayout PdfPageLayout() {
    const QPageSize size(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                             ? QPageSize::Letter
                             : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

Status PdfPrinter::print(const QString& documentName, const QStringList& lines, const QFont& font) {
    // The whole file is made in memory first, so that a failing write reports the
    // system's reason (a full disk) rather than leave a cut-off file that looks printed.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(documentName);
        writer.setCreator(QStringLiteral("Quorumcraft"));
        writer.setResolution(PdfResolution);
        writer.setPageLayout(PdfPageLayout());
        if (Status printed = PrintLines(writer, path_, lines, font); !printed)
            return Doing(kCouldNotPrintTo, printed);
    }
    return Doing(kCouldNotPrintTo,
                 ReplaceFile(LocalPath(path_), "TempPrintout", [&](int fd, const std::string& to) {
                     return WriteAll(fd, pdf.constData(), static_cast<std::size_t>(pdf.size()), to);
                 }));
}

} // namespace qc::ui
