// The Rules window opened over 500 rules, the whole way a user meets it: the rules in
// words, the people checked, the window laid out and drawn (the target is 100 ms), on a
// pool of 1,000 people and on one of the largest, 100,000.

#include "gui/rules/RulesWindow.h"
#include "pool/AttributeSet.h"
#include "rules/PersonNames.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Pools.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

using namespace qc;

// 500 rules of two to four people each, alike of both kinds.
RuleSet FiveHundredRules(int people) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> person(1, people);
    RuleSet rules;
    for (int r = 0; r < 500; ++r) {
        Rule rule{r % 2 ? RuleKind::Apart : RuleKind::Together, {}};
        while (static_cast<int>(rule.People.size()) < 2 + r % 3)
            if (const int p = person(random); !Names(rule, p))
                rule.People.push_back(p);
        rules.push_back(std::move(rule));
    }
    return rules;
}

// A pool of `people` with its rules file of 500 rules, read, and three people checked;
// made once for every run.
Primary& PoolOf(int people) {
    static QTemporaryDir folder;
    static std::map<int, std::unique_ptr<Primary>> made;
    std::unique_ptr<Primary>& p = made[people];
    if (!p) {
        p = std::make_unique<Primary>();
        p->Pool.PoolPath =
            (folder.path() + QStringLiteral("/Pool%1.qcp").arg(people)).toStdString();
        test::WriteLargePool(p->Pool.PoolPath, people);
        if (!Refresh(*p))
            throw std::runtime_error("the pool could not be read");
        if (!WriteRulesFile(RulesPath(p->Pool.PoolPath), FiveHundredRules(people),
                            PersonNames(p->Pool.ProfileTable)) ||
            !Refresh(*p) || p->Rules.Rules.size() != 500)
            throw std::runtime_error("the rules could not be written and read");
        for (const int index : {0, 1, 2})
            if (!ItemCheck(p->Teams, p->Setup, index, true))
                throw std::runtime_error("nobody could be checked");
    }
    return *p;
}

void OpenTheRulesWindow(benchmark::State& state) {
    Primary& p = PoolOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::RulesWindow window(p, nullptr);
        window.show();
        // Drawn as the screen would, now: into a picture, as the offscreen platform shows
        // nothing.
        const QPixmap drawn = window.grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
        window.close();
    }
    state.counters["rules"] = static_cast<double>(p.Rules.Rules.size());
}
BENCHMARK(OpenTheRulesWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
