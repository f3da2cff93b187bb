#include "gui/simulator/GainChartView.h"

#include "pool/AtomicFile.h"
#include "pool/FileIo.h"

#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace qc::ui {
namespace {

// Room the y axis, its title and the margins take from the width, and what a label needs
// so that its neighbours do not touch it: "Team 200" in the default font, or "200" alone.
constexpr int AxisRoom = 120;
constexpr int NamedLabelWidth = 72;
constexpr int NumberLabelWidth = 40;

// The smallest of 1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, ... that is at least
// `least`: steps that a reader counts in easily.
int RoundStep(int least) {
    if (least <= 2)
        return std::max(least, 1);
    if (least <= 5)
        return 5;
    for (int decade = 10;; decade *= 10)
        for (int step : {decade, 2 * decade, decade * 5 / 2, 5 * decade})
            if (step >= least)
                return step;
}

// Teams sit at x = 0, 1, ...: the bars' own positions, so that the members' points, on the
// same axis, fall on their bars.
QCategoryAxis* TeamAxis(int teams) {
    auto* axis = new QCategoryAxis;
    axis->setRange(-0.5, teams - 0.5);
    axis->setStartValue(-0.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    return axis;
}

QCategoryAxis* TeamAxisOf(const QChart& chart) {
    const auto axes = chart.axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
}

// From the lowest value to the highest, 0 always in sight, with some air above and below
// so that a point is never cut in half by the frame.
QValueAxis* GainAxis(const GainChart& gains) {
    double low = 0;
    double high = 0;
    for (const TeamGains& team : gains.Teams) {
        for (int gain : team.MemberGains) {
            low = std::min<double>(low, gain);
            high = std::max<double>(high, gain);
        }
        if (team.Average) {
            low = std::min<double>(low, *team.Average);
            high = std::max<double>(high, *team.Average);
        }
    }
    const double air = std::max(5.0, (high - low) * 0.08);
    auto* axis = new QValueAxis;
    axis->setRange(low < 0 ? low - air : 0, high > 0 || low == 0 ? high + air : 0);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(QStringLiteral("Gain (%)"));
    return axis;
}

// Draws the chart at `size` on whatever `device` is, through a scene of its own: the
// scene owns the chart and ends it.
void Draw(const GainChart& gains, QSize size, QPaintDevice& device) {
    QGraphicsScene scene;
    QChart* chart = MakeGainChart(gains, size.width()).release();
    scene.addItem(chart);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    scene.setSceneRect(area);
    chart->setGeometry(area);
    // Laid out now rather than on the next turn of an event loop that may never come.
    chart->layout()->activate();
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
}

} // namespace

std::unique_ptr<QChart> MakeGainChart(const GainChart& gains, int width) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(QString::fromStdString(GainChartTitle(gains)));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    const int teams = static_cast<int>(gains.Teams.size());

    auto* averages = new QBarSet(QStringLiteral("Team average"));
    auto* members = new QScatterSeries;
    members->setName(QStringLiteral("Members"));
    members->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    members->setMarkerSize(teams > 50 ? 6 : 10);
    for (int t = 0; t < teams; ++t) {
        const TeamGains& team = gains.Teams[t];
        // An empty team, or one whose average is INFINITE, has no bar to show.
        averages->append(team.Average.value_or(0));
        for (int gain : team.MemberGains)
            members->append(t, gain);
    }
    averages->setColor(QColor::fromRgb(AverageBarColour));
    averages->setBorderColor(QColor(0x38, 0x5d, 0x8a));
    members->setColor(QColor(0xe0, 0x7b, 0x1a));
    members->setBorderColor(QColor(0x80, 0x40, 0x00));
    auto* bars = new QBarSeries;
    bars->append(averages);
    bars->setBarWidth(0.6);

    auto* chance = new QLineSeries;
    chance->setName(QStringLiteral("Chance (0%)"));
    chance->append(-0.5, 0);
    chance->append(teams - 0.5, 0);
    chance->setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5, Qt::DashLine));

    chart->addSeries(bars);
    chart->addSeries(chance);
    chart->addSeries(members); // last, so that the points are drawn over the bars
    QCategoryAxis* x = TeamAxis(std::max(teams, 1));
    QValueAxis* y = GainAxis(gains);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    FitTeamLabels(*chart, gains, width);
    return chart;
}

void FitTeamLabels(QChart& chart, const GainChart& gains, int width) {
    QCategoryAxis* axis = TeamAxisOf(chart);
    if (!axis)
        return;
    const int teams = static_cast<int>(gains.Teams.size());
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(axis->min());
    // As many teams as fit are named "Team N" under their bar, and one without a bar says
    // why, as the report does, so that it is not taken for a team that gained nothing.
    // Beyond that only every few are named, by number, under an axis titled "Team".
    const int room = std::max(width - AxisRoom, NumberLabelWidth);
    if (teams * NamedLabelWidth <= room) {
        for (int t = 0; t < teams; ++t) {
            const std::string note = TeamNote(gains.Teams[t]);
            axis->append(QStringLiteral("Team %1").arg(t + 1) +
                             (note.empty() ? QString()
                                           : QStringLiteral("<br>") + QString::fromStdString(note)),
                         t);
        }
        axis->setTitleText(QString());
        return;
    }
    const int step = RoundStep((teams * NumberLabelWidth + room - 1) / room);
    for (int number = step; number <= teams; number += step)
        axis->append(QString::number(number), number - 1);
    axis->setTitleText(QStringLiteral("Team"));
}

QImage RenderGainChart(const GainChart& gains, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    Draw(gains, size, image);
    return image;
}

QByteArray EncodeGainChart(const GainChart& gains, ChartFormat format, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == ChartFormat::Png) {
        if (!RenderGainChart(gains, size).save(&buffer, "PNG"))
            return {};
        return bytes;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromStdString(GainChartTitle(gains)));
    Draw(gains, size, svg);
    return bytes;
}

Status SaveGainChart(const GainChart& gains, const std::string& path, QSize size) {
    const std::optional<ChartFormat> format = ChartFormatOf(path);
    if (!format)
        return Error{path, ChartSuffixRule, SaveChartDoing};
    const QByteArray bytes = EncodeGainChart(gains, *format, size);
    if (bytes.isEmpty())
        return Error{path, "the picture could not be drawn", SaveChartDoing};
    return Doing(SaveChartDoing,
                 ReplaceFile(path, "TempChart", [&](int fd, const std::string& tempPath) {
                     return WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                     tempPath);
                 }));
}

} // namespace qc::ui
