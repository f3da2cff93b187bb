// The team board's window on 1,000 people in 200 teams of five, the whole way a user meets
// it: opened and drawn (the target is 300 ms), a card moved and the board drawn again
// (5 ms), and a scroll down the board, whose teams wrap into rows, drawn (smooth: well
// under a frame); the move again with 200 rules between the people, half of them broken.

#include "gui/board/TeamBoardWindow.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

using namespace qc;

// A pool of 1,000 with its recommendation, once for every benchmark.
Primary& Recommended() {
    static QTemporaryDir folder;
    static const std::unique_ptr<Primary> p = [] {
        auto made = std::make_unique<Primary>();
        test::PrepareRecommendation(*made, (folder.path() + "/Board.qcp").toStdString(), 990, 200,
                                    5);
        if (!Recommend(*made))
            throw std::runtime_error("the recommendation failed");
        return made;
    }();
    return *p;
}

// The same pool with 200 rules of two or three people planted after the recommendation,
// which would have kept them: about half are broken, and their headers show it.
Primary& RecommendedUnderRules() {
    static QTemporaryDir folder;
    static const std::unique_ptr<Primary> p = [] {
        auto made = std::make_unique<Primary>();
        test::PrepareRecommendation(*made, (folder.path() + "/Rules.qcp").toStdString(), 990, 200,
                                    5);
        if (!Recommend(*made))
            throw std::runtime_error("the recommendation failed");
        std::mt19937 random(11);
        std::uniform_int_distribution<int> person(1, 1000);
        for (int r = 0; r < 200; ++r) {
            Rule rule{r % 2 ? RuleKind::Apart : RuleKind::Together, {}};
            while (static_cast<int>(rule.People.size()) < 2 + r % 3 / 2)
                if (const int one = person(random); !Names(rule, one))
                    rule.People.push_back(one);
            made->Rules.Rules.push_back(std::move(rule));
        }
        return made;
    }();
    return *p;
}

// Draws the board as the screen would, now: into a picture, as the offscreen platform
// shows nothing.
void Draw(ui::TeamBoardWindow& window) {
    const QPixmap drawn = window.picBoard->viewport()->grab();
    benchmark::DoNotOptimize(drawn.cacheKey());
}

// Shown at a size where a few teams are in view and most are not.
void Show(ui::TeamBoardWindow& window) {
    window.resize(1200, 700);
    window.show();
}

void OpenTheBoardWindow(benchmark::State& state) {
    Primary& p = Recommended();
    for (auto _ : state) {
        ui::TeamBoardWindow window(p, nullptr);
        Show(window);
        Draw(window);
        window.discard();
    }
}
BENCHMARK(OpenTheBoardWindow)->Unit(benchmark::kMillisecond);

void MoveACardAndDraw(benchmark::State& state) {
    Primary& p = Recommended();
    ui::TeamBoardWindow window(p, nullptr);
    Show(window);
    int team = 0;
    for (auto _ : state) {
        emit window.picBoard->moveRequested({team, 1}, {(team + 1) % 200, 2});
        Draw(window);
        team = (team + 2) % 199;
    }
    window.discard();
}
BENCHMARK(MoveACardAndDraw)->Unit(benchmark::kMicrosecond);

void MoveACardAndDrawUnderRules(benchmark::State& state) {
    Primary& p = RecommendedUnderRules();
    ui::TeamBoardWindow window(p, nullptr);
    Show(window);
    int team = 0;
    for (auto _ : state) {
        emit window.picBoard->moveRequested({team, 1}, {(team + 1) % 200, 2});
        Draw(window);
        team = (team + 2) % 199;
    }
    state.counters["broken"] = window.board().BrokenCount();
    window.discard();
}
BENCHMARK(MoveACardAndDrawUnderRules)->Unit(benchmark::kMicrosecond);

void ScrollDownAndDraw(benchmark::State& state) {
    Primary& p = Recommended();
    ui::TeamBoardWindow window(p, nullptr);
    Show(window);
    QScrollBar* down = window.picBoard->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        down->setValue((step++ * 97) % (down->maximum() + 1));
        Draw(window);
    }
    window.discard();
}
BENCHMARK(ScrollDownAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
