#include "gui/toolkit/PdfPrinter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// What a large pool's listing looks like: teams of ten under their headings, the members
// indented by a tab.
QStringList Listing(int count) {
    QStringList lines{QStringLiteral("Team(s)"),
                      {},
                      QStringLiteral("Calculated from Quorumcraft Pool File Large.qcp"),
                      {},
                      {}};
    for (int k = 0; lines.size() < count; ++k) {
        if (k % 10 == 0)
            lines << QString() << QStringLiteral("Team %1").arg(k / 10 + 1) << QString();
        lines << QStringLiteral("\tPerson%1, F%2 (Engineer)").arg(k).arg(k % 97);
    }
    return lines.mid(0, count);
}

// A listing printed to a PDF file, the whole way a window prints it: the listing font, the
// layout on pages, the file written and put in place. The target is a second at most.
void BM_PrintListingToPdf(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QStringList lines = Listing(count);
    QTemporaryDir folder;
    qc::ui::PdfPrinter pdf(folder.filePath(QStringLiteral("Teams.pdf")));
    qc::ui::Printer::install(&pdf);
    double slowest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const qc::Status printed = qc::ui::PrintListing(nullptr, QStringLiteral("Teams"), lines);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        slowest = std::max(slowest, took);
        if (!printed) {
            state.SkipWithError(printed.error().Message().c_str());
            break;
        }
    }
    qc::ui::Printer::install(nullptr);
    state.counters["lines"] = count;
    state.counters["slowest_s"] = slowest;
    if (slowest > 1.0)
        state.SkipWithError("a print-out took longer than the one-second target");
}
BENCHMARK(BM_PrintListingToPdf)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts and the PDF writer need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
