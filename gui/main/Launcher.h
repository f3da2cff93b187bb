#pragma once

#include "pool/Result.h"

#include <QObject>

#include <functional>
#include <memory>

namespace qc {
struct Primary;
}

namespace qc::ui {

class AboutSplash;
class MainWindow;

// The start-up sequence after StartUp: the splash, then the main window, then for an empty
// pool the question whether to customise its attributes, and the splash closes.
class Launcher : public QObject {
    Q_OBJECT

public:
    // `wire` connects the main window to the other windows before it is shown.
    explicit Launcher(Primary& primary, std::function<void(MainWindow&)> wire = {});
    ~Launcher() override;

    // A failure of the start-up, told over the main window once it shows: before it there
    // is no window for the message to belong to.
    void tellOnceShown(Status failure);

    // Shows the splash; its timer does the rest.
    void start();

    AboutSplash* splash() const { return splash_.get(); }
    MainWindow* mainWindow() const { return main_.get(); }

private:
    void splashUnloaded();

    Primary& primary_;
    std::function<void(MainWindow&)> wire_;
    Status startUpFailure_;
    std::unique_ptr<AboutSplash> splash_;
    std::unique_ptr<MainWindow> main_;
};

} // namespace qc::ui
