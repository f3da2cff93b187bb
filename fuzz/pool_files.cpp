// Any bytes as a pool file, an attribute file and a legacy attribute file: the readers
// take them as they are, and the legacy conversion writes a whole attribute file.
#include "FuzzCheck.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <unistd.h>

namespace {

// A scratch folder for this process, in memory when possible, removed at exit.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        const std::filesystem::path shm = "/dev/shm";
        const auto base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path = base / ("qc-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

void Write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string pool = (Folder() / "Fuzz.qcp").string();
    Write(pool, bytes);

    const auto count = qc::RecordCount(pool);
    FUZZ_CHECK(count.ok() && *count == static_cast<int>(size / qc::ProfileRecordSize));
    const auto table = qc::LoadProfileTable(pool);
    FUZZ_CHECK(table.ok() && table->size() == static_cast<std::size_t>(*count));
    for (int n = 1; n <= *count + 1 && n <= 4; ++n) {
        const auto record = qc::ReadRecord(pool, n);
        FUZZ_CHECK(record.ok());
        FUZZ_CHECK(*record == (n <= *count ? (*table)[n - 1] : qc::ProfileRecord{}));
    }

    // The same bytes as an attribute file, then as the only, legacy, attribute file.
    qc::PoolState p;
    p.PoolPath = pool;
    Write(qc::AttributePath(pool), bytes);
    const auto attributes = qc::ReadAttributeFile(qc::AttributePath(pool));
    FUZZ_CHECK(attributes.ok());
    // Whatever the bytes, the file is judged without a failure and read all the same.
    FUZZ_CHECK(qc::AttributeFileWarning(pool).has_value() == !qc::LooksLikeAttributes(*attributes));
    FUZZ_CHECK(qc::LoadAttributeSet(p).ok());
    std::filesystem::remove(qc::AttributePath(pool));
    Write(qc::LegacyAttributePath(pool), bytes);
    FUZZ_CHECK(qc::LoadAttributeSet(p).ok());
    FUZZ_CHECK(std::filesystem::file_size(qc::AttributePath(pool)) ==
               qc::AttributeCount * qc::AttributeRecordSize);
    for (const qc::AttributeRecord& a : p.AttributeTable)
        FUZZ_CHECK(a.RelevanceBySelf == 3 && a.InterpersonalRelevance == 3 && a.Occurrence == 2);
    std::filesystem::remove(qc::AttributePath(pool));
    return 0;
}
