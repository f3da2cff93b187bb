#pragma once

#include "pool/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qc {

// What a team set keeps of a person's record to notice that it changed: the 64-bit
// FNV-1a hash (offset basis 0xcbf29ce484222325, prime 0x100000001b3, one byte at a time)
// of the record's 1,952 bytes as EncodeProfile writes them to the pool file. Every field
// counts, the notes, the levels (the reserved ones too) and the flags among them: two
// records hash the same only when their bytes are the same, or by a chance of about one in
// 2^64. A hash for noticing change, not for security: anyone who edits a set can write
// any hash into it, and gains nothing by it that editing the pool would not give.
std::uint64_t RecordHash(const ProfileRecord& record);
// The same over any bytes (the record's, for a check against another program).
std::uint64_t Fnv1a64(std::string_view bytes);

// As the file writes it: 16 lower-case hexadecimal digits. Read back from exactly 16
// digits of either case; none for anything else.
std::string HashText(std::uint64_t hash);
std::optional<std::uint64_t> HashOfText(std::string_view text);

} // namespace qc
