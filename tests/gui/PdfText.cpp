/*
 * Reads a printed PDF back as text and checks it against the lines that were sent to the printer.
 * PdfPages runs pdftotext and splits its output into pages. PrintedMismatch drops blank lines on
 * both sides and compares the rest in order by trimmed text. It judges indentation against the
 * margin of the first printed line.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace qc::test {

bool PdfPages(const QString& path, QStringList* pages) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        qWarning("pdftotext is missing: install poppler-utils");
        return false;
    }
    QProcess process;
    // -layout keeps each line's horizontal position, which the indent check relies on; "-" sends
    // the text to standard output.
    process.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                         path, QStringLiteral("-")});
    // Waits at most 30 seconds; a timeout, a crash or a nonzero exit code all count as unreadable.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("pdftotext could not read %s: %s", qPrintable(path),
                 process.readAllStandardError().constData());
        return false;
    }
    // pdftotext ends every page with a form feed.
    *pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // For "A\fB\f" the split gives A, B and an empty piece; that blank piece after the last form
    // feed is dropped, leaving two pages.
    if (!pages->isEmpty() && pages->constLast().trimmed().isEmpty())
        pages->removeLast();
    return true;
}

QString PrintedMismatch(const QStringList& pages, const QStringList& lines) {
    QStringList printed;
    for (const QString& page : pages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                printed << line;
    QStringList expected;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            expected << line;
    if (printed.size() != expected.size())
        return QStringLiteral("%1 lines printed, %2 expected:\n%3")
            .arg(printed.size())
            .arg(expected.size())
            .arg(printed.join(QLatin1Char('\n')));
    // Whitespace trimmed off the first printed line, e.g. 2 for "  Team(s)"; a later line with
    // more, like 6 for "      Ames, Alice", counts as indented.
    const qsizetype margin = printed.constFirst().size() - printed.constFirst().trimmed().size();
    for (qsizetype k = 0; k < expected.size(); ++k) {
        const QString& line = printed.at(k);
        if (line.trimmed() != expected.at(k).trimmed())
            return QStringLiteral("line %1 is \"%2\", expected \"%3\"")
                .arg(k + 1)
                .arg(line.trimmed(), expected.at(k).trimmed());
        const qsizetype indent = line.size() - line.trimmed().size();
        if (expected.at(k).startsWith(QLatin1Char('\t')) != (indent > margin))
            return QStringLiteral("line %1 is indented wrongly: \"%2\"").arg(k + 1).arg(line);
    }
    return {};
}

} // namespace qc::test
