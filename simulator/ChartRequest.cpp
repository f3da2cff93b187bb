/*
 * Turns a chart request into text and back. Each number is written in decimal and closed by a
 * space, a missing number is "- ", and each text is its length followed by its raw bytes. Encoding
 * writes the path, the overall average and the team count, then for each team its label, average,
 * member count, gain count and gains. Decoding reads them in the same order through Reader, which
 * consumes the bytes from the front.
 */
#include "simulator/ChartRequest.h"

#include <charconv>

namespace qc {

namespace {

// Numbers as decimal text, each followed by a space; none as "-".
void PutNumber(std::string& bytes, long long number) {
    bytes += std::to_string(number);
    bytes += ' ';
}

void PutOptional(std::string& bytes, const std::optional<int>& number) {
    if (number)
        PutNumber(bytes, *number);
    else
        bytes += "- ";
}

void PutText(std::string& bytes, const std::string& text) {
    // A text is read back by its length, not by looking for a space, so a text holding spaces or
    // "-" comes back exactly; "a b" becomes "3 a b", with no space after it.
    PutNumber(bytes, static_cast<long long>(text.size()));
    bytes += text;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    template <class T> std::optional<T> Number() {
        T value{};
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        // A number must be followed by a space, so a number at the very end, or one followed by
        // any other byte, fails; "12 x" yields 12 and leaves "x".
        if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ' ')
            return std::nullopt;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()) + 1);
        return value;
    }

    // An optional number: "-" for none. The outer optional is empty when the bytes are bad.
    std::optional<std::optional<int>> Optional() {
        // This is checked before Number, so "-5 " still reads as the number -5, while "- " alone
        // means none.
        if (rest_.starts_with("- ")) {
            rest_.remove_prefix(2);
            return std::optional<int>();
        }
        if (auto number = Number<int>())
            return std::optional<int>(*number);
        return std::nullopt;
    }

    std::optional<std::string> Text() {
        const auto size = Number<std::size_t>();
        if (!size || *size > rest_.size())
            return std::nullopt;
        std::string text(rest_.substr(0, *size));
        rest_.remove_prefix(*size);
        return text;
    }

    bool AtEnd() const { return rest_.empty(); }
    // A count of items, each of which takes at least one byte.
    std::optional<std::size_t> Count() {
        const auto count = Number<std::size_t>();
        // Refusing a count larger than the bytes left keeps a corrupt count from driving a loop
        // far past what the input could hold.
        if (!count || *count > rest_.size())
            return std::nullopt;
        return count;
    }

private:
    std::string_view rest_;
};

} // namespace

std::string EncodeChartRequest(const ChartRequest& request) {
    std::string bytes;
    PutText(bytes, request.path);
    PutOptional(bytes, request.chart.Average);
    PutNumber(bytes, static_cast<long long>(request.chart.Teams.size()));
    for (const TeamGains& team : request.chart.Teams) {
        PutText(bytes, team.Label);
        PutOptional(bytes, team.Average);
        PutNumber(bytes, team.Members);
        PutNumber(bytes, static_cast<long long>(team.MemberGains.size()));
        for (int gain : team.MemberGains)
            PutNumber(bytes, gain);
    }
    return bytes;
}

std::optional<ChartRequest> DecodeChartRequest(std::string_view bytes) {
    Reader reader(bytes);
    ChartRequest request;
    auto path = reader.Text();
    auto average = reader.Optional();
    auto teams = reader.Count();
    if (!path || !average || !teams)
        return std::nullopt;
    request.path = std::move(*path);
    request.chart.Average = *average;
    for (std::size_t t = 0; t < *teams; ++t) {
        TeamGains team;
        auto label = reader.Text();
        auto teamAverage = reader.Optional();
        auto members = reader.Number<int>();
        auto gains = reader.Count();
        if (!label || !teamAverage || !members || !gains)
            return std::nullopt;
        team.Label = std::move(*label);
        team.Average = *teamAverage;
        team.Members = *members;
        for (std::size_t g = 0; g < *gains; ++g) {
            const auto gain = reader.Number<int>();
            if (!gain)
                return std::nullopt;
            team.MemberGains.push_back(*gain);
        }
        request.chart.Teams.push_back(std::move(team));
    }
    // Leftover bytes mean the input was not exactly one request, so it is refused.
    if (!reader.AtEnd())
        return std::nullopt;
    return request;
}

} // namespace qc
