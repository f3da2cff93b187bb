#include "gui/toolkit/Tell.h"
#include "ScriptedDialogs.h"

#include <QTest>

#include <new>
#include <stdexcept>

using namespace qc;

// A command that runs out of memory or throws must come back as a failure the user is
// told about, never end the program.
class TellTest : public QObject {
    Q_OBJECT

private slots:
    void guardedTurnsExceptionsIntoToldFailures() {
        const Status fine = ui::Guarded([] { return Status(); });
        QVERIFY(fine.ok());
        const Status refused = ui::Guarded([] { return Status(Error{"Pool.qcp", "refused"}); });
        QCOMPARE(QString::fromStdString(refused.error().Message()),
                 QStringLiteral("Pool.qcp: refused"));

        const Status memory = ui::Guarded([]() -> Status { throw std::bad_alloc(); });
        QVERIFY(!memory.ok());
        QVERIFY(memory.error().reason.find("not enough memory") != std::string::npos);
        const Status other = ui::Guarded([]() -> Status { throw std::runtime_error("odd"); });
        QVERIFY(!other.ok());

        test::ScriptedDialogs dialogs;
        dialogs.expectInform(QString::fromStdString(memory.error().Message()));
        QVERIFY(!ui::Tell(nullptr, memory));
        QVERIFY(ui::Tell(nullptr, fine)); // nothing shown for a success
        QVERIFY(dialogs.done());
    }
};

QTEST_MAIN(TellTest)
#include "TellTest.moc"
