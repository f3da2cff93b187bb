#pragma once

#include "pool/Result.h"

#include <QObject>

#include <memory>

namespace qc {
class ProfileEditor;
struct Primary;
} // namespace qc

namespace qc::ui {

class AboutSplash;
class MainWindow;

// The start-up sequence after StartUp: the splash, then the main window, then for an empty
// pool the question whether to customise its attributes, and the splash closes.
class Launcher : public QObject {
    Q_OBJECT

public:
    // `profileEditor` is the program's, which the main window opens.
    Launcher(Primary& primary, ProfileEditor& profileEditor);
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
    ProfileEditor& profileEditor_;
    Status startUpFailure_;
    std::unique_ptr<AboutSplash> splash_;
    std::unique_ptr<MainWindow> main_;
};

} // namespace qc::ui
