#include "gui/simulator/GainChartView.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QCategoryAxis>

#include <cerrno>
#include <cstring>

using namespace qc;
using namespace qc::ui;

namespace {

// Bars of both signs and a team whose member pair differs, as a run of three teams
// reports them.
GainChart ThreeTeams() {
    GainChart chart;
    chart.Teams = {{"Team 1", 24, {30, 18}}, {"Team 2", -15, {-15}}, {"Team 3", 6, {2, 10}}};
    chart.Average = 9;
    return chart;
}

GainChart ManyTeams(int count) {
    GainChart chart;
    for (int t = 0; t < count; ++t) {
        const int gain = t % 41 - 20;
        chart.Teams.push_back({"Team " + std::to_string(t + 1), gain, {gain - 3, gain + 3}});
    }
    chart.Average = 0;
    return chart;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The team numbers an SVG's texts name as "Team N".
QSet<int> TeamLabels(const QByteArray& svg) {
    QSet<int> teams;
    static const QRegularExpression label(QStringLiteral(">\\s*Team (\\d+)\\s*</text>"));
    auto found = label.globalMatch(QString::fromUtf8(svg));
    while (found.hasNext())
        teams.insert(found.next().captured(1).toInt());
    return teams;
}

// Rectangles an SVG fills with the bars' colour, wider than the legend's little square.
int Bars(const QByteArray& svg) {
    const QString fill = QColor::fromRgb(AverageBarColour).name();
    const QRegularExpression bar(
        QStringLiteral("<g fill=\"%1\"[^>]*>\\s*<rect [^>]*width=\"([0-9.]+)\"").arg(fill));
    int bars = 0;
    auto found = bar.globalMatch(QString::fromUtf8(svg));
    while (found.hasNext())
        if (found.next().captured(1).toDouble() > 20)
            ++bars;
    return bars;
}

} // namespace

class GainChartViewTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void thePngHasTheSizeAskedForAndShowsTheBars_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(480, 300);
        QTest::newRow("wide") << QSize(1200, 500);
    }

    void thePngHasTheSizeAskedForAndShowsTheBars() {
        QFETCH(QSize, size);
        const QImage image =
            QImage::fromData(EncodeGainChart(ThreeTeams(), ChartFormat::Png, size), "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        QSet<QRgb> colours;
        int barPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                barPixels += image.pixel(x, y) == AverageBarColour;
            }
        QVERIFY(colours.size() > 2);
        // Three bars of 24, 15 and 6 points on a scale of some 60 cover a good share of it.
        QVERIFY2(barPixels > image.width() * image.height() / 50,
                 qPrintable(QString::number(barPixels)));
    }

    void theSvgHoldsOneBarPerTeam() {
        const QByteArray svg = EncodeGainChart(ThreeTeams(), ChartFormat::Svg, QSize(640, 400));
        QVERIFY(svg.startsWith("<?xml"));
        QCOMPARE(TeamLabels(svg), (QSet<int>{1, 2, 3}));
        QCOMPARE(Bars(svg), 3);
        QVERIFY(svg.contains("Average gain for all your teams: +9%"));
        QVERIFY(svg.contains("Gain (%)"));
    }

    // However many teams, the labels under the bars never run into each other, and some
    // are always there to find a team by.
    // A team without an average has no bar; its label says why, so that it is not taken
    // for a team that gained nothing: nobody was placed in it, or its gains are INFINITE.
    void aTeamWithoutAnAverageIsMarked_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("note");
        QTest::newRow("every gain INFINITE") << 2 << QStringLiteral("INFINITE");
        QTest::newRow("nobody placed") << 0 << QStringLiteral("nobody");
    }

    void aTeamWithoutAnAverageIsMarked() {
        QFETCH(int, members);
        QFETCH(QString, note);
        const QString mark = QLatin1Char('>') + note + QLatin1Char('<');
        GainChart gains = ThreeTeams();
        const QByteArray plain = EncodeGainChart(gains, ChartFormat::Svg, QSize(640, 400));
        QCOMPARE(QString::fromUtf8(plain).count(mark), 0);
        QCOMPARE(Bars(plain), 3);
        gains.Teams[1] = {"Team 2", std::nullopt, {}, members};
        const QByteArray marked = EncodeGainChart(gains, ChartFormat::Svg, QSize(640, 400));
        QCOMPARE(TeamLabels(marked), (QSet<int>{1, 2, 3}));
        QCOMPARE(Bars(marked), 2);
        const QString text = QString::fromUtf8(marked);
        const qsizetype at = text.indexOf(mark);
        QVERIFY(at > 0);
        QCOMPARE(text.count(mark), 1);
        QCOMPARE(text.count(QStringLiteral(">INFINITE<")), note == QLatin1String("INFINITE"));
        // Drawn with Team 2's label, between Team 1's and Team 3's.
        QVERIFY(text.indexOf(QStringLiteral("Team 2")) < at);
        QVERIFY(at < text.indexOf(QStringLiteral("Team 3")));
    }

    // A chart made for one width and shown at another (its window resized) fits its labels
    // again.
    void theTeamLabelsStayApart_data() {
        QTest::addColumn<int>("teams");
        QTest::addColumn<int>("madeFor");
        QTest::addColumn<int>("width");
        QTest::newRow("3 teams, 800 wide") << 3 << 800 << 800;
        QTest::newRow("12 teams, 800 wide") << 12 << 800 << 800;
        QTest::newRow("12 teams, 400 wide") << 12 << 400 << 400;
        QTest::newRow("40 teams, 800 wide") << 40 << 800 << 800;
        QTest::newRow("200 teams, 800 wide") << 200 << 800 << 800;
        QTest::newRow("200 teams, 400 wide") << 200 << 400 << 400;
        QTest::newRow("200 teams, 1600 wide") << 200 << 1600 << 1600;
        QTest::newRow("12 teams, made 800 wide, shown 400") << 12 << 800 << 400;
        QTest::newRow("200 teams, made 1600 wide, shown 500") << 200 << 1600 << 500;
        QTest::newRow("200 teams, made 400 wide, shown 1600") << 200 << 400 << 1600;
    }

    void theTeamLabelsStayApart() {
        QFETCH(int, teams);
        QFETCH(int, madeFor);
        QFETCH(int, width);
        QGraphicsScene scene;
        const GainChart gains = ManyTeams(teams);
        QChart* chart = MakeGainChart(gains, madeFor).release();
        if (width != madeFor)
            FitTeamLabels(*chart, gains, width);
        scene.addItem(chart);
        chart->setGeometry(0, 0, width, 500);
        chart->layout()->activate();
        const auto axes = chart->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(axes[0]);
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        // Wide enough, a chart shows more than a few, whatever it was made for.
        QVERIFY(labels.size() >= std::min(teams, width / 100));
        const QFontMetricsF metrics(axis->labelsFont());
        const qreal perTeam = chart->plotArea().width() / teams;
        for (int k = 1; k < labels.size(); ++k) {
            const qreal apart =
                (axis->endValue(labels[k]) - axis->endValue(labels[k - 1])) * perTeam;
            const qreal needed =
                (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k - 1])) /
                    2 +
                4;
            QVERIFY2(apart >= needed, qPrintable(labels[k - 1] + " and " + labels[k]));
        }
    }

    void savingWritesTheWholeFileOrLeavesItAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head"); // of the new file; empty: the save fails
        QTest::addColumn<QString>("reason");
        QTest::newRow("png") << QStringLiteral("Gains.png") << QByteArray("\x89PNG") << QString();
        QTest::newRow("svg in capitals")
            << QStringLiteral("Gains.SVG") << QByteArray("<?xml") << QString();
        QTest::newRow("over an older chart")
            << QStringLiteral("Old.png") << QByteArray("\x89PNG") << QString();
        QTest::newRow("unknown suffix")
            << QStringLiteral("Old.txt") << QByteArray() << QString::fromLatin1(ChartSuffixRule);
        QTest::newRow("missing folder") << QStringLiteral("missing/Gains.png") << QByteArray()
                                        << QString::fromLocal8Bit(std::strerror(ENOENT));
    }

    void savingWritesTheWholeFileOrLeavesItAsItWas() {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(QString, reason);
        const QString path = dir_.filePath(name);
        const QByteArray old("an older version");
        if (name.startsWith(QLatin1String("Old")))
            WriteAll(path, old);
        const Status saved = SaveGainChart(ThreeTeams(), QFile::encodeName(path).toStdString());
        if (head.isEmpty()) {
            QVERIFY(!saved);
            QCOMPARE(QString::fromStdString(saved.error().Message()),
                     QStringLiteral("Could not save the chart to %1: %2").arg(path, reason));
            QCOMPARE(ReadAll(path), QFile::exists(path) ? old : QByteArray());
        } else {
            QVERIFY2(saved.ok(), saved.error().Message().c_str());
            QVERIFY(ReadAll(path).startsWith(head));
        }
        // Nothing is left beside the target but the target itself.
        const QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files);
        QVERIFY2(std::none_of(left.begin(), left.end(),
                              [](const QString& file) { return file.startsWith("TempChart"); }),
                 qPrintable(left.join(' ')));
    }
};

QTEST_MAIN(GainChartViewTest)
#include "GainChartViewTest.moc"
