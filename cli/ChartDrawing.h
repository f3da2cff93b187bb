#pragma once

#include "pool/Result.h"
#include "simulator/GainChart.h"

#include <string>

namespace qc::cli {

// Saves simulate's --chart as the simulator's Chart window draws it, by the chart drawing
// program installed with the tool; the file is replaced whole or left as it was.
Status SaveChart(const GainChart& chart, const std::string& path);

} // namespace qc::cli
