#include "gui/toolkit/LongWork.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace qc;
using namespace std::chrono_literals;

// Work that runs until it is stopped, or gives up after a while so that a broken stop
// fails the test instead of hanging it.
bool RunUntilStopped(std::atomic<bool>& stop) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!stop && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(5ms);
    return stop;
}

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    // While the work runs the cursor is busy and a click reaches nothing; Esc stops it.
    void escapeStopsTheWorkAndOtherInputIsHeldBack() {
        QPushButton button(QStringLiteral("Reset"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        bool busyMeanwhile = false;
        QTimer::singleShot(50, [&] {
            busyMeanwhile = QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            QTest::keyClick(&button, Qt::Key_Escape);
        });
        std::atomic<bool> stop{false};
        bool stopped = false;
        ui::RunWithEscape([&] { stopped = RunUntilStopped(stop); }, stop);
        QVERIFY(stopped);
        QVERIFY(busyMeanwhile);
        QCOMPARE(clicks, 0);
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1); // input flows again afterwards
    }

    void workThatEndsByItselfIsNotStopped() {
        std::atomic<bool> stop{false};
        bool ran = false;
        ui::RunWithEscape(
            [&] {
                std::this_thread::sleep_for(30ms);
                ran = true;
            },
            stop);
        QVERIFY(ran);
        QVERIFY(!stop);
    }
};

QTEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
