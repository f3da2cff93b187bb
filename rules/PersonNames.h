#pragma once

#include "pool/Records.h"
#include "pool/Result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qc {

// How the rules name the people of a pool, in their file, in words and in every message:
// by the label the Available list shows (ItemText: "Lee, Ann (Clerk)"), or as "#N" for
// record N. A label names a person only while it is their own: not empty, held by no
// other record, and not itself of the form "#N". Anyone else is named "#N".
//
// Labels are compared as UTF-8 with the spaces at either end removed, exactly (the letter
// case counts): the pool's texts are Windows-1252 on disk and become UTF-8 as they are
// read, so that "Müller" in the pool and in a UTF-8 file are the same text.
class PersonNames {
public:
    // The names of the records of the table, record k + 1 for entry k.
    explicit PersonNames(std::span<const ProfileRecord> table);

    // How many records the pool holds: "#1" to "#Records()" name one.
    int Records() const { return static_cast<int>(labels_.size()); }

    // The label of record n (1..Records()), trimmed; empty for a blank record.
    const std::string& Label(int record) const { return labels_[record - 1]; }
    // Whether the label of record n names it (see above).
    bool LabelIsOwn(int record) const;
    // How record n is named: its own label, else "#n". A number outside the pool is "#n"
    // too, so that a message never fails to name someone.
    std::string NameOf(int record) const;

    // The record a name names: "#N" for N from 1 to Records() (leading zeros allowed), or
    // a label that is one record's own. Refused with the reason (no file): a label no one
    // has, a label several people share (naming them and how to tell them apart), a
    // number the pool does not hold. Spaces at either end of the name do not count.
    Result<int> Find(std::string_view name) const;

private:
    std::vector<std::string> labels_;
    // Each label that reads as a label, with the records that have it, in record order.
    std::unordered_map<std::string, std::vector<int>> byLabel_;
};

// The record number a "#N" text gives, when it is one: "#" then digits only; none for
// any other text. The number may lie outside any pool ("#0", "#99999999999" as the
// largest int).
std::optional<long long> RecordNumberText(std::string_view text);

// A name as a message quotes it: in double quotes, cut after 60 characters with "..."
// so that a cell of a file of some other kind cannot make a message of pages.
std::string QuotedName(std::string_view name);

} // namespace qc
