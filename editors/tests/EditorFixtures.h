#pragma once

#include "pool/Records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qc::editortest {

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A record as the profile editor saves it.
ProfileRecord Person(const char* first, const char* last = "", const char* position = "");

// Writes the records as a whole pool file.
void WritePool(const std::string& path, const std::vector<ProfileRecord>& records);
std::string ReadBytes(const std::string& path);

// Makes a file unwritable and unreplaceable even for root (read-only mode, and the
// immutable flag where the mode alone does not stop this process). False when neither
// can be had here.
bool LockFile(const std::string& path);
void UnlockFile(const std::string& path);

} // namespace qc::editortest
