#include "ui/Tell.h"

#include "ui/Dialogs.h"

#include <QString>

namespace qc::ui {

bool Tell(QWidget* parent, const Status& status) {
    if (status.ok())
        return true;
    // The message box turns the text's CR LF breaks into line breaks itself.
    Dialogs::instance().inform(parent, QString::fromStdString(status.error().Message()));
    return false;
}

} // namespace qc::ui
