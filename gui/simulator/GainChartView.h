#pragma once

#include "pool/Result.h"
#include "simulator/GainChart.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QtCharts/QChart>

#include <memory>
#include <string>

// Drawing a run's gains with Qt Charts. Every function here needs a QApplication: a chart
// is a graphics widget, styled and laid out like one, even when it is drawn off screen.
namespace qc::ui {

// What a chart is drawn at when nobody asks for a size: the tool's pictures, the window's
// first size.
inline constexpr QSize DefaultChartSize(800, 500);

// The fill of the teams' bars.
inline constexpr QRgb AverageBarColour = 0xff4f81bd;

// What a failed save says before the file and the reason.
inline constexpr const char* SaveChartDoing = "Could not save the chart to";

// One bar per team for its average gain, the members' gains as points over their team's
// bar, a dashed line at 0% (what chance gives), the overall average in the title. The
// team labels are thinned so that they stay legible across `width` pixels.
std::unique_ptr<QChart> MakeGainChart(const GainChart& gains, int width);
// Thins the team labels of such a chart of `gains` again for a new width, as when its
// window is resized.
void FitTeamLabels(QChart& chart, const GainChart& gains, int width);

// The chart drawn at `size` on white.
QImage RenderGainChart(const GainChart& gains, QSize size);
// The picture file's bytes; empty when the chart could not be encoded.
QByteArray EncodeGainChart(const GainChart& gains, ChartFormat format, QSize size);
// Saves the chart as the suffix of `path` says (.png or .svg); the file is replaced whole
// or, on failure, left as it was.
Status SaveGainChart(const GainChart& gains, const std::string& path,
                     QSize size = DefaultChartSize);

} // namespace qc::ui
