#pragma once

#include <string>

namespace qc::test {

// A file's bytes written whole (throwing when they cannot be) and read back.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Makes a file unwritable and unreplaceable even for root (read-only mode, and the
// immutable flag where the mode alone does not stop this process). False when neither
// can be had here.
bool LockFile(const std::string& path);
void UnlockFile(const std::string& path);

} // namespace qc::test
