// The Rules window on a pool of its own, with scripted message boxes and file dialogs:
// a rule from the people checked, removing rules, importing, exporting, new teammates from
// earlier teams, and a rules file that cannot be written.

#include "gui/rules/RulesWindow.h"
#include "pool/AttributeSet.h"
#include "rules/PersonNames.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Files.h"
#include "support/Pools.h"

#include "ScriptedDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace qc;
using namespace qc::ui;
using qc::test::ScriptedDialogs;

namespace {

Rule Together(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
Rule Apart(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// 1 Lee, Ann; 2 Kim, Bo; 3 Sun, Li (Clerk); 4 Ng, Al.
std::vector<ProfileRecord> People() {
    return {test::Person("Lee", "Ann"), test::Person("Kim", "Bo"),
            test::Person("Sun", "Li", "Clerk"), test::Person("Ng", "Al")};
}

} // namespace

class RulesWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Primary> p_;
    std::unique_ptr<RulesWindow> w_;
    std::string rulesPath_;

    QString path(const char* name) const { return folder_->filePath(QString::fromLatin1(name)); }

    // The pool with its rules file holding `rules`, read, the records `checked` checked,
    // and the window over it.
    void open(const RuleSet& rules, std::initializer_list<int> checked = {}) {
        p_ = std::make_unique<Primary>();
        p_->Pool.PoolPath = path("Pool.qcp").toStdString();
        rulesPath_ = RulesPath(p_->Pool.PoolPath);
        test::WritePool(p_->Pool.PoolPath, People());
        if (!rules.empty())
            QVERIFY(WriteRulesFile(rulesPath_, rules, PersonNames(People())));
        QVERIFY(Refresh(*p_));
        for (const int record : checked)
            QVERIFY(
                ItemCheck(p_->Teams, p_->Setup, p_->Setup.Available.IndexOfRecord(record), true));
        w_ = std::make_unique<RulesWindow>(*p_, nullptr);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    QStringList listed() const {
        QStringList lines;
        for (int row = 0; row < w_->lstRules->count(); ++row)
            lines << w_->lstRules->item(row)->text();
        return lines;
    }

    RuleSet inFile() const {
        auto rules = ReadRulesFile(rulesPath_, PersonNames(People()));
        return rules ? *rules : RuleSet{{RuleKind::Together, {-1}}};
    }

    void write(const char* name, const char* bytes) const {
        test::WriteBytes(path(name).toStdString(), bytes);
    }

private slots:
    void init() { folder_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        w_.reset();
        p_.reset();
        folder_.reset();
    }

    // Keep Together and Keep Apart take the people checked in the Available list: the
    // rule is listed in words, selected, and in the file at once.
    void aRuleComesFromThePeopleChecked() {
        open({Apart({1, 2})}, {1, 3});
        ScriptedDialogs dialogs;
        QCOMPARE(listed(), QStringList{QStringLiteral("Keep apart: Lee, Ann; Kim, Bo")});
        QCOMPARE(w_->lblChecked->text(),
                 QStringLiteral("Checked in the Available list: Lee, Ann; Sun, Li (Clerk)"));
        QVERIFY(w_->lblRulesFile->text().contains(QStringLiteral("Pool.rules.csv")));
        QVERIFY(!w_->lblUnreadable->isVisibleTo(w_.get()));
        w_->cmdKeepTogether->click();
        QCOMPARE(listed(),
                 (QStringList{QStringLiteral("Keep apart: Lee, Ann; Kim, Bo"),
                              QStringLiteral("Keep together: Lee, Ann; Sun, Li (Clerk)")}));
        QCOMPARE(w_->lstRules->currentRow(), 1);
        QCOMPARE(inFile(), (RuleSet{Apart({1, 2}), Together({1, 3})}));
        QCOMPARE(p_->Rules.Rules, inFile());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // Fewer than two checked: refused, saying why, with nothing changed.
    void fewerThanTwoCheckedAreRefused() {
        open({Apart({1, 2})}, {4});
        const std::string before = test::ReadBytes(rulesPath_);
        ScriptedDialogs dialogs;
        dialogs.expectInform(QStringLiteral("Check two people or more in the Available list to "
                                            "keep apart; only one person is checked."));
        w_->cmdKeepApart->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(listed().size(), 1);
        QCOMPARE(test::ReadBytes(rulesPath_), before);
    }

    // Remove, and the Delete key, take out the rules selected; the next one is selected.
    void removeAndDeleteTakeOutTheSelectedRules() {
        open({Apart({1, 2}), Together({3, 4}), Apart({2, 4}), Together({1, 4})});
        ScriptedDialogs dialogs;
        w_->lstRules->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        w_->lstRules->setCurrentRow(2, QItemSelectionModel::Select);
        QVERIFY(w_->cmdRemoveRule->isEnabled());
        w_->cmdRemoveRule->click();
        QCOMPARE(inFile(), (RuleSet{Together({3, 4}), Together({1, 4})}));
        QCOMPARE(listed(), (QStringList{QStringLiteral("Keep together: Sun, Li (Clerk); Ng, Al"),
                                        QStringLiteral("Keep together: Lee, Ann; Ng, Al")}));
        QCOMPARE(w_->lstRules->currentRow(), 0);
        w_->lstRules->setFocus();
        QTest::keyClick(w_->lstRules, Qt::Key_Delete);
        QCOMPARE(inFile(), (RuleSet{Together({1, 4})}));
        QCOMPARE(w_->lstRules->currentRow(), 0);
        QTest::keyClick(w_->lstRules, Qt::Key_Delete);
        QVERIFY(inFile().empty());
        QVERIFY(!w_->cmdRemoveRule->isEnabled());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // A file with a row that names nobody is refused whole, naming the file and the row:
    // neither the rules nor their file change. A good one adds what the pool lacks.
    void anImportWithARefusedRowChangesNothing() {
        open({Apart({1, 2})});
        const std::string before = test::ReadBytes(rulesPath_);
        write("Bad.csv", "rule,people\r\ntogether,\"Ng, Al\",\"Kim, Bo\"\r\n"
                         "apart,\"Lee, Ann\",\"Doe, Jo\"\r\n");
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("Bad.csv"), QStringLiteral("Import Rules"));
        dialogs.expectInformEnding(QString());
        w_->cmdImportRules->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        const QString told = dialogs.shown().constLast();
        QVERIFY2(told.startsWith(QStringLiteral("Could not import rules from ") + path("Bad.csv") +
                                 QStringLiteral(": Row 3")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Doe, Jo")), qPrintable(told));
        QCOMPARE(listed(), QStringList{QStringLiteral("Keep apart: Lee, Ann; Kim, Bo")});
        QCOMPARE(test::ReadBytes(rulesPath_), before);
        QCOMPARE(dialogs.lastRequest().folder, folder_->path());

        write("Good.csv", "rule,people\r\ntogether,\"Ng, Al\",\"Kim, Bo\"\r\n"
                          "apart,\"Kim, Bo\",\"Lee, Ann\"\r\n");
        dialogs.expectOpenFile(path("Good.csv"), QStringLiteral("Import Rules"));
        dialogs.expectInform(
            QStringLiteral("1 rule was added. 1 rule was there already and was not added again."));
        w_->cmdImportRules->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(inFile(), (RuleSet{Apart({1, 2}), Together({4, 2})}));
        QCOMPARE(listed().size(), 2);
    }

    // Export writes the rules as their file holds them, suggesting a name of its own
    // beside the pool, and never over the pool's rules file.
    void exportWritesTheRulesAsTheirFileHoldsThem() {
        open({Apart({1, 2}), Together({3, 4})});
        ScriptedDialogs dialogs;
        dialogs.expectSaveFile(path("Out.csv"), QStringLiteral("Export Rules"));
        w_->cmdExportRules->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(dialogs.lastRequest().name, QStringLiteral("Pool Rules.csv"));
        QCOMPARE(test::ReadBytes(path("Out.csv").toStdString()), test::ReadBytes(rulesPath_));

        dialogs.expectSaveFile(QString::fromStdString(rulesPath_), QStringLiteral("Export Rules"));
        dialogs.expectInformEnding(QStringLiteral("choose another file"));
        w_->cmdExportRules->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // New teammates: everyone who shared an earlier team kept apart, and what was left out
    // told.
    void newTeammatesKeepEarlierTeamsApart() {
        open({});
        write("Teams.csv", "Team,Slot,Last Name,First Name,Position,Record\r\n"
                           "1,1,Lee,Ann,,1\r\n1,2,Ng,Al,,4\r\n"
                           "2,1,Kim,Bo,,2\r\n2,2,Sun,Li,Clerk,3\r\n2,3,Gone,Al,,7\r\n");
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("Teams.csv"),
                               QStringLiteral("New Teammates from Earlier Teams"));
        dialogs.expectInformEnding(QString());
        w_->cmdNewTeammates->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        const QString told = dialogs.shown().constLast();
        QVERIFY2(told.startsWith(QStringLiteral("2 rules were added.\nRow 6: ")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Gone")), qPrintable(told));
        QCOMPARE(inFile(), (RuleSet{Apart({1, 4}), Apart({2, 3})}));
        QCOMPARE(listed(), (QStringList{QStringLiteral("Keep apart: Lee, Ann; Ng, Al"),
                                        QStringLiteral("Keep apart: Kim, Bo; Sun, Li (Clerk)")}));
    }

    // A rules file that cannot be written: told with the file and the reason, and the
    // rules stay as they were, listed and in the file.
    void aFailedWriteIsToldAndLosesNothing() {
        open({Apart({1, 2})}, {3, 4});
        const std::string before = test::ReadBytes(rulesPath_);
        if (!test::LockFile(rulesPath_)) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("cannot make a file read-only here");
            QSKIP("cannot make a file read-only here");
        }
        ScriptedDialogs dialogs;
        dialogs.expectInform(QStringLiteral("Could not write the rules to ") +
                             QString::fromStdString(rulesPath_) +
                             QStringLiteral(": the file is read-only"));
        w_->cmdKeepTogether->click();
        test::UnlockFile(rulesPath_);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(listed(), QStringList{QStringLiteral("Keep apart: Lee, Ann; Kim, Bo")});
        QCOMPARE(p_->Rules.Rules, (RuleSet{Apart({1, 2})}));
        QCOMPARE(test::ReadBytes(rulesPath_), before);
    }

    // Rules that could not be read are told in the window, and nothing can change them
    // until the file is mended; opened again, the window reads the mended file.
    void unreadableRulesAreToldAndKeptUntilMended() {
        p_ = std::make_unique<Primary>();
        p_->Pool.PoolPath = path("Pool.qcp").toStdString();
        rulesPath_ = RulesPath(p_->Pool.PoolPath);
        test::WritePool(p_->Pool.PoolPath, People());
        test::WriteBytes(rulesPath_, "rule,people\r\nsometimes,#1,#2\r\n");
        QVERIFY(!Refresh(*p_));
        w_ = std::make_unique<RulesWindow>(*p_, nullptr);
        w_->show();
        QVERIFY(w_->lblUnreadable->isVisible());
        QVERIFY(w_->lblUnreadable->text().contains(QString::fromStdString(rulesPath_)));
        QVERIFY(!w_->cmdKeepTogether->isEnabled());
        QVERIFY(!w_->cmdImportRules->isEnabled());
        QVERIFY(!w_->cmdExportRules->isEnabled());
        QCOMPARE(w_->lstRules->count(), 0);

        test::WriteBytes(rulesPath_, "rule,people\r\napart,#1,#2\r\n");
        w_ = std::make_unique<RulesWindow>(*p_, nullptr);
        w_->show();
        QVERIFY(!w_->lblUnreadable->isVisible());
        QCOMPARE(listed(), QStringList{QStringLiteral("Keep apart: Lee, Ann; Kim, Bo")});
        QVERIFY(w_->cmdKeepTogether->isEnabled());
    }
};

QTEST_MAIN(RulesWindowTest)
#include "RulesWindowTest.moc"
