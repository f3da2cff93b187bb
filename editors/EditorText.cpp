/*
 * Converts multi-line field text between its stored CR LF form and its edited LF form, and cuts
 * edited text to a stored width. Widths count characters, and UTF-8 continuation bytes ride free
 * on their lead byte.
 */
#include "editors/EditorText.h"

namespace qc {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string ShownText(std::string_view stored) {
    std::string shown;
    shown.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays, so "a\r\nb" shows as
        // "a\nb".
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue;
        shown += stored[i];
    }
    return shown;
}

std::string StoredText(std::string_view shown) {
    std::string stored;
    stored.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r'))
            stored += '\r';
        stored += shown[i];
    }
    return stored;
}

std::string FitShownText(std::string_view shown, std::size_t width) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < shown.size()) {
        // An LF that already follows a CR costs one, because its CR was counted. With width 4,
        // "abc\nd" stops at "abc", since the break would need 5.
        const bool lineBreak = shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r');
        const std::size_t cost = lineBreak ? 2 : 1;
        if (used + cost > width)
            break;
        used += cost;
        ++i;
        while (i < shown.size() && IsContinuationByte(shown[i]))
            ++i;
    }
    return std::string(shown.substr(0, i));
}

} // namespace qc
