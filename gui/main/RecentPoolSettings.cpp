/*
 * Keeps the recent-pool list in the program settings as one string list under a single key. Each
 * change reads the list, turns every path into its encoded file-name bytes for the shell's list
 * functions, and writes the result back decoded and whole.
 */
#include "gui/main/RecentPoolSettings.h"

#include "gui/toolkit/ProgramSettings.h"
#include "shell/RecentPools.h"

#include <QFile>
#include <QSettings>

#include <vector>

namespace qc::ui {
namespace {

const QString Key = QStringLiteral("RecentPools");

std::vector<std::string> Stored() {
    std::vector<std::string> paths;
    for (const QString& path : ProgramSettings().value(Key).toStringList())
        paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

void Store(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths)
        list << QFile::decodeName(path.c_str());
    ProgramSettings().setValue(Key, list);
}

} // namespace

// Read as text with no byte round trip, so only the length needs bounding.
QStringList StoredRecentPools() {
    QStringList list = ProgramSettings().value(Key).toStringList();
    // A list edited by hand may be longer than the menu has room for.
    return list.mid(0, static_cast<qsizetype>(RecentPoolsKept));
}

void RememberRecentPool(const std::string& path) {
    Store(WithRecentPool(Stored(), path));
}

void ForgetRecentPool(const std::string& path) {
    Store(WithoutRecentPool(Stored(), path));
}

} // namespace qc::ui
