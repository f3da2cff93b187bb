#pragma once

#include "pool/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace qc {

// One entry of the Available list: the person's text, whether it is checked, and the
// record number (from 1) in the pool file that ties it to its person.
struct AvailableItem {
    std::string Text;
    int RecordNumber = 0;
    bool Checked = false;
};

// The Available list `lstInclude` without its widget: items kept in case-insensitive
// order of their texts, equal texts in record order. The window shows it; every rule that
// reads or changes it is in the core. A filter narrows what is shown to the items whose
// text holds it; the others keep their places and their checks, and every operation on
// the items (counts, checks, Select All) still covers them all.
class AvailableList {
public:
    void Clear();
    // One unchecked item per table entry, blank records included, record number k + 1.
    void Fill(const ProfileTable& table);

    int Count() const { return static_cast<int>(items_.size()); }
    const AvailableItem& Item(int index) const { return items_[index]; }
    const std::vector<AvailableItem>& Items() const { return items_; }
    int CheckedCount() const { return checked_; }

    // Changes only the check state; the item-check reaction is the caller's.
    void SetChecked(int index, bool checked);
    void Remove(int index);
    // Adds the item where the order puts it.
    void Insert(AvailableItem item);
    // Removes every item whose flag is set, keeping the others' order, in one pass.
    void RemoveMarked(const std::vector<bool>& marked);

    // The index of the item tied to that record, or -1.
    int IndexOfRecord(int recordNumber) const;

    // Shows only the items whose text holds `text` (a name or a position), ignoring case;
    // an empty text shows every item. The filter stays across every change of the items.
    void SetFilter(std::string text);
    const std::string& Filter() const { return filter_; }
    // The items shown, in the list's order: how many, and the index of the one at `row`.
    int ShownCount() const;
    int ShownItem(int row) const;

private:
    // Works out which items the filter shows, after any change of the items or the filter.
    void applyFilter();

    std::vector<AvailableItem> items_;
    int checked_ = 0;
    std::string filter_;
    std::vector<int> shown_; // item indices, only while there is a filter
};

// The item text is ItemText (pool/Records.h), which the rules name people by too.

// The list's order: case-insensitive comparison of item texts.
bool ItemTextLess(std::string_view a, std::string_view b);

} // namespace qc
