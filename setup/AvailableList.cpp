/*
 * Keeps the Available items sorted by case-folded text, counts the checked ones, and keeps a list
 * of filtered row indices. Each text is read one code point at a time from UTF-8 and folded before
 * it is compared or searched. Fill, Insert, Remove, RemoveMarked and Clear change items_ and then
 * call applyFilter, because shown_ stores item positions, which shift after any insertion or
 * erasure. checked_ is changed only where an item's Checked flag is set, cleared or dropped, so it
 * always equals the number of checked items.
 */
#include "setup/AvailableList.h"

#include <algorithm>
#include <string>

namespace qc {
namespace {

// Folds one code point of the Windows-1252 repertoire to lower case.
char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    switch (c) {
    case 0x160: // Š
    case 0x152: // Œ
    case 0x17D: // Ž
        return c + 1;
    case 0x178: // Ÿ
        return 0xFF;
    default:
        return c;
    }
}

// Decodes one UTF-8 sequence starting at s[i] and moves i past it. The lead byte decides how many
// continuation bytes follow. For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9. A sequence
// cut short at the end of s keeps only the bits already read.
char32_t Next(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
    // The mask keeps the payload bits of the lead byte: 0x1F for two-byte sequences, 0x0F for
    // three-byte ones and 0x07 for four-byte ones.
    char32_t cp = lead & (0x3F >> extra);
    while (extra-- > 0 && i < s.size())
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

std::u32string Folded(std::string_view s) {
    std::u32string folded;
    folded.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        folded.push_back(Fold(Next(s, i)));
    return folded;
}

} // namespace

// Compares folded code points one at a time, so "apple" comes before "Banana". Texts that differ
// only in case compare equal both ways, and that leaves their relative order to the caller.
bool ItemTextLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = Fold(Next(a, i));
        const char32_t y = Fold(Next(b, j));
        if (x != y)
            return x < y;
    }
    // Once every compared code point matches, a is less only when it is a proper prefix of b.
    // "Ann" < "Anna", but equal texts are not less in either direction.
    return i >= a.size() && j < b.size();
}

void AvailableList::Clear() {
    items_.clear();
    checked_ = 0;
    applyFilter();
}

void AvailableList::Fill(const ProfileTable& table) {
    items_.clear();
    items_.reserve(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        items_.push_back({ItemText(table[k]), static_cast<int>(k) + 1, false});
    // The stable sort keeps equal texts in table order, which is record-number order because the
    // numbers are assigned as k + 1.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const AvailableItem& a, const AvailableItem& b) {
                         return ItemTextLess(a.Text, b.Text);
                     });
    checked_ = 0;
    applyFilter();
}

void AvailableList::SetChecked(int index, bool checked) {
    AvailableItem& item = items_[index];
    // Setting an item to the state it already has returns here, so checked_ does not drift. The
    // filter is not reapplied because the text has not changed.
    if (item.Checked == checked)
        return;
    item.Checked = checked;
    checked_ += checked ? 1 : -1;
}

void AvailableList::Remove(int index) {
    if (items_[index].Checked)
        --checked_;
    items_.erase(items_.begin() + index);
    // Erasing shifts the indices of every later item, so shown_ must be rebuilt.
    applyFilter();
}

void AvailableList::Insert(AvailableItem item) {
    const auto at = std::upper_bound(items_.begin(), items_.end(), item,
                                     [](const AvailableItem& a, const AvailableItem& b) {
                                         if (ItemTextLess(a.Text, b.Text))
                                             return true;
                                         if (ItemTextLess(b.Text, a.Text))
                                             return false;
                                         // Equal texts are ordered by record number, the same
                                         // order Fill produces. upper_bound then places the new
                                         // item after any equal item with the same number.
                                         return a.RecordNumber < b.RecordNumber;
                                     });
    if (item.Checked)
        ++checked_;
    items_.insert(at, std::move(item));
    applyFilter();
}

void AvailableList::RemoveMarked(const std::vector<bool>& marked) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // A marked vector shorter than items_ leaves the remaining items unmarked. Kept items are
        // moved down in place, so their order is preserved.
        if (i < marked.size() && marked[i]) {
            if (items_[i].Checked)
                --checked_;
            continue;
        }
        if (out != i)
            items_[out] = std::move(items_[i]);
        ++out;
    }
    items_.resize(out);
    applyFilter();
}

int AvailableList::IndexOfRecord(int recordNumber) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].RecordNumber == recordNumber)
            return static_cast<int>(i);
    return -1;
}

void AvailableList::SetFilter(std::string text) {
    filter_ = std::move(text);
    applyFilter();
}

int AvailableList::ShownCount() const {
    // With no filter, shown_ is empty and every item is shown.
    return filter_.empty() ? Count() : static_cast<int>(shown_.size());
}

int AvailableList::ShownItem(int row) const {
    // With no filter, row n is item n.
    return filter_.empty() ? row : shown_[static_cast<std::size_t>(row)];
}

void AvailableList::applyFilter() {
    shown_.clear();
    if (filter_.empty())
        return;
    const std::u32string wanted = Folded(filter_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::u32string text = Folded(items_[i].Text);
        // Matches substrings after folding both sides, so the filter "ber" shows "Berg" and
        // "Alberta". Matching items are listed in list order.
        if (std::search(text.begin(), text.end(), wanted.begin(), wanted.end()) != text.end())
            shown_.push_back(static_cast<int>(i));
    }
}

} // namespace qc
