// quorumcraft-chart: draws the chart of simulate --chart for quorumcraft-cli, which runs
// it with the request on standard input (see cli/ChartDrawing.cpp for why a program of its
// own). Answers on standard output with the message of a failed save, and exits 1 then.
#include "gui/simulator/GainChartView.h"
#include "simulator/ChartRequest.h"

#include <QApplication>

#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
    const auto request = qc::DecodeChartRequest(bytes);
    if (!request) {
        std::cerr << "quorumcraft-chart: no chart to draw: this program is run by "
                     "quorumcraft-cli\n";
        return 2;
    }
    // A chart needs no display, so a tool run over ssh or from cron draws one too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit's notes about the session around it (no runtime folder, a window feature
    // the platform lacks) mean nothing to someone who asked for a picture; standard error
    // stays for the toolkit's failures, told as the tool's own.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "quorumcraft-cli: " << message.toLocal8Bit().constData() << '\n'
                      << std::flush;
    });
    const QApplication toolkit(argc, argv);
    const qc::Status saved = qc::ui::SaveGainChart(request->chart, request->path);
    if (saved)
        return 0;
    std::cout << saved.error().Message() << std::flush;
    return 1;
}
