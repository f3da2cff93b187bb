#pragma once

#include "pool/Records.h"
#include "pool/Result.h"

#include <optional>
#include <string>

namespace qc {

struct PoolState;

// The fifteen named attributes and five "UNDEFINED" a pool has before it has its own.
AttributeTable DefaultAttributeSet();

// The attribute file beside a pool: the pool's path with ".qca" for its extension.
std::string AttributePath(const std::string& poolPath);
// The legacy attribute file beside a pool, extension ".cwa".
std::string LegacyAttributePath(const std::string& poolPath);
// The rules file beside a pool, its path with ".rules.csv" for the extension (Sales.qcp
// gives Sales.rules.csv). The rules library reads and writes it; it is named here, with
// the other files beside a pool, so that an export never writes over it.
std::string RulesPath(const std::string& poolPath);

// Record n (1..20) of an attribute file; a missing record reads as the empty record.
Result<AttributeRecord> ReadAttributeRecord(const std::string& attributePath, int n);
// All twenty records in one read; records a short file lacks are empty. A file that gives
// fewer bytes than its size said changed while it was read: an error.
Result<AttributeTable> ReadAttributeFile(const std::string& attributePath);
// ReadAttributeFile's reading, from an open file whose size in bytes the caller took.
Result<AttributeTable> ReadAttributeTable(int fd, long long size, const std::string& attributePath);
// Writes record n (1..20), creating the file when it is missing.
Status WriteAttributeRecord(const std::string& attributePath, int n, const AttributeRecord& record);
// Writes all twenty entries as a new attribute file, Reserved 0, in one atomic step.
Status WriteAttributeFile(const std::string& attributePath, const AttributeTable& table);

// Whether the records could be a pool's attributes: each of the six levels with a meaning
// (importance, the two defaults, the two relevances, occurrence) no further off its scale
// than ±255. Every version stores them from its scales, so a real file holds nothing near
// that bound, while text or random bytes read as records give levels in the thousands.
// Reserved, which nothing reads, and the texts, which may hold any byte, are not looked at.
bool LooksLikeAttributes(const AttributeTable& table);

// What to tell when the attribute file beside the pool does not look like one (a file of
// something else under its name): the file is used as it reads and left as it is, never
// replaced but by the user's own save. None when it looks right, when there is none, or
// when it cannot be read (loading the attribute set tells that).
std::optional<std::string> AttributeFileWarning(const std::string& poolPath);

// Creates the attribute file from the legacy file when only the legacy file exists. The
// legacy file stays; a failed conversion leaves no attribute file behind.
Status ConvertLegacyAttributes(const std::string& poolPath);

// Rebuilds the position list, loads the AttributeTable for PoolPath (converting a legacy
// file first; the default set when there is neither or the conversion failed) and tells
// the pool's followers. A failure to read is returned after the table has fallen back to
// the default set.
Status LoadAttributeSet(PoolState& pool);

// The tooltip of an attribute's labels: the trimmed description when it is at most 75
// characters, else its first 72 characters and "...".
std::string AttributeTooltip(const AttributeRecord& attribute);

} // namespace qc
