/*
 * Runs start-up from the splash to the main window. The splash's unloaded signal calls
 * splashUnloaded, which builds and shows the main window and then tells the stored failures over
 * it. After that it asks about an empty pool and closes the splash.
 */
#include "gui/main/Launcher.h"

#include "gui/main/AboutSplash.h"
#include "gui/main/MainWindow.h"
#include "gui/toolkit/Tell.h"
#include "session/Primary.h"
#include "shell/StartUp.h"

#include <utility>

namespace qc::ui {

Launcher::Launcher(Primary& primary, ProfileEditor& profileEditor)
    : primary_(primary), profileEditor_(profileEditor) {}

Launcher::~Launcher() = default;

void Launcher::tellOnceShown(Status failure) {
    startUpFailure_ = std::move(failure);
}

void Launcher::start() {
    splash_ = std::make_unique<AboutSplash>(primary_);
    connect(splash_.get(), &AboutSplash::unloaded, this, &Launcher::splashUnloaded);
    splash_->show();
}

void Launcher::splashUnloaded() {
    // Cleared before MainWindow is built, so any later About box made from this Primary shows
    // Close and has no timer.
    primary_.Shell.StartupSplash = false;
    splash_->hide();
    main_ = std::make_unique<MainWindow>(primary_, profileEditor_);
    main_->show();
    // std::exchange empties the stored failure, so it is told once.
    Tell(main_.get(), std::exchange(startUpFailure_, Status()));
    Tell(main_.get(), main_->takePreparationFailure());
    main_->tellAttributeFileWarning();
    if (PoolIsEmpty(primary_.Pool.PoolPath))
        main_->askToCustomizeEmptyPool();
    splash_->close();
}

} // namespace qc::ui
