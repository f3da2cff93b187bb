#pragma once

#include "simulator/GainChart.h"

#include <optional>
#include <string>
#include <string_view>

// What the tool sends its chart drawing program: the chart and the file to save it to.
namespace qc {

struct ChartRequest {
    GainChart chart;
    std::string path;

    friend bool operator==(const ChartRequest&, const ChartRequest&) = default;
};

// Texts go with their length, so that any byte a label or a file name holds passes.
std::string EncodeChartRequest(const ChartRequest& request);
// None when `bytes` is not a whole request.
std::optional<ChartRequest> DecodeChartRequest(std::string_view bytes);

} // namespace qc
