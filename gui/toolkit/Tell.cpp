#include "gui/toolkit/Tell.h"

#include "gui/toolkit/BusyCursor.h"
#include "gui/toolkit/Dialogs.h"

#include <QString>

#include <exception>
#include <new>

namespace qc::ui {

bool Tell(QWidget* parent, const Status& status) {
    if (status.ok())
        return true;
    // A question the user answered No has already said all there is to say.
    if (status.error().Message().empty())
        return false;
    // The message box turns the text's CR LF breaks into line breaks itself.
    Dialogs::instance().inform(parent, QString::fromStdString(status.error().Message()));
    return false;
}

Status Guarded(const std::function<Status()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        return Error{{},
                     "There is not enough memory to finish this. Close other programs, "
                     "or use a smaller pool, and try again."};
    } catch (const std::exception& failure) {
        return Error{{}, std::string("This could not be finished: ") + failure.what()};
    }
}

Status GuardedBusy(const std::function<Status()>& command) {
    BusyCursor busy;
    return Guarded(command);
}

} // namespace qc::ui
