#include "cli/Command.h"

#include <iostream>
#include <optional>
#include <unistd.h>

#ifdef QC_WITH_CHARTS
#include "simulator/ui/GainChartView.h"

#include <QApplication>
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Asked alone, before any command: what a package check or a bug report wants.
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "quorumcraft-cli " QC_VERSION "\n";
        return std::cout.flush() ? qc::cli::ExitOk : qc::cli::ExitFailed;
    }
#ifdef QC_WITH_CHARTS
    // The toolkit starts only when a chart is drawn: every other command runs without it,
    // and a chart needs no display, so a tool run over ssh or from cron draws one too.
    std::optional<QApplication> toolkit;
    qc::cli::SetChartWriter([&](const qc::GainChart& chart, const std::string& path) {
        if (!toolkit) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // The toolkit's notes about the session around it (no runtime folder, a window
            // feature the platform lacks) mean nothing to someone who asked for a picture;
            // standard error stays for the tool's own messages and the toolkit's failures.
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                      const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg)
                    std::cerr << "quorumcraft-cli: " << message.toLocal8Bit().constData() << '\n'
                              << std::flush;
            });
            toolkit.emplace(argc, argv);
        }
        return qc::ui::SaveGainChart(chart, path);
    });
#endif
    // Progress redrawn on one line makes sense to a person at a terminal only; a log file
    // or a pipe would collect every redraw.
    return qc::cli::Run(arguments, std::cout, std::cerr, ::isatty(2) == 1);
}
