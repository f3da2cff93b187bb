#pragma once

#include <QStringList>

#include <string>

namespace qc::ui {

// The pools opened lately, most recent first, as the user's settings keep them between runs.
QStringList StoredRecentPools();

// Puts the pool that has just become the open pool first in the stored list.
void RememberRecentPool(const std::string& path);

// Takes a pool that is no longer there off the stored list.
void ForgetRecentPool(const std::string& path);

} // namespace qc::ui
