/*
 * Runs a job on a worker thread while the main thread spins a local event loop that keeps windows
 * painted. An application-wide filter swallows the user's input and turns Esc into the stop flag.
 * A 20 ms timer checks the worker's done flag, quitting the loop once it is set and calling tick
 * otherwise.
 */
#include "gui/toolkit/LongWork.h"

#include "gui/toolkit/BusyCursor.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <thread>

namespace qc::ui {
namespace {

// Between the user and every window while the work runs.
class InputHold : public QObject {
public:
    explicit InputHold(std::atomic<bool>& stop) : stop_(stop) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                stop_ = true;
            // Every key press is swallowed, Esc included, so it reaches no window.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    std::atomic<bool>& stop_;
};

} // namespace

void RunWithEscape(const std::function<void()>& work, std::atomic<bool>& stop,
                   const std::function<void()>& tick) {
    BusyCursor busy;
    InputHold hold(stop);
    std::atomic<bool> done{false};
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
        else if (tick)
            tick();
    });
    // Declared last so it is destroyed first: its join ends the worker before done and loop go
    // away.
    std::jthread worker([&] {
        work();
        done = true;
    });
    // A job that finished before this line skips the loop; otherwise the first timeout after done
    // quits it.
    poll.start(20);
    // Polled rather than signalled from the worker, so that nothing of Qt is touched off
    // the main thread.
    if (!done)
        loop.exec(QEventLoop::ExcludeSocketNotifiers);
}

} // namespace qc::ui
