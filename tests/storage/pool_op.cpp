// Runs one storage operation for the crash and error tests, which drive it under strace.
// Two getppid() calls bracket the operation so that the driver can tell its system calls
// from those of start-up and exit.
#include "pool/AttributeSet.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void Marker() {
    ::syscall(SYS_getppid);
}

int Usage() {
    std::fputs("usage: pool_op fixture FILE SIZE SEED\n"
               "       pool_op delete POOL N | append POOL SOURCE\n"
               "       pool_op convert-attributes POOL | convert-pool POOL\n"
               "       pool_op write-record POOL N | write-attribute ATTRIBUTES N\n",
               stderr);
    return 2;
}

// Deterministic bytes: any bytes make a valid pool, so the fixtures need no structure.
int Fixture(const std::string& path, std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return 0;
}

// Deterministic bytes for a record that the in-place writers store, unlike any fixture's.
std::string RecordBytes(std::size_t size) {
    std::mt19937 random(0x5EED);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string op = argv[1];
    const std::string path = argv[2];
    if (op == "fixture" && argc == 5)
        return Fixture(path, std::stoul(argv[3]), static_cast<unsigned>(std::stoul(argv[4])));

    qc::Status status;
    std::string poolPath = path;
    Marker();
    if (op == "delete" && argc == 4)
        status = qc::DeleteRecord(path, std::atoi(argv[3]));
    else if (op == "append" && argc == 4)
        status = qc::AppendRecords(path, argv[3]);
    else if (op == "convert-attributes" && argc == 3)
        status = qc::ConvertLegacyAttributes(path);
    else if (op == "convert-pool" && argc == 3)
        status = qc::ConvertPool(poolPath).status();
    else if (op == "write-record" && argc == 4)
        status = qc::WriteRecord(path, std::atoi(argv[3]),
                                 qc::DecodeProfile(RecordBytes(qc::ProfileRecordSize)));
    else if (op == "write-attribute" && argc == 4)
        status = qc::WriteAttributeRecord(
            path, std::atoi(argv[3]), qc::DecodeAttribute(RecordBytes(qc::AttributeRecordSize)));
    else
        return Usage();
    Marker();
    if (!status) {
        std::printf("error: %s\n", status.error().Message().c_str());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
