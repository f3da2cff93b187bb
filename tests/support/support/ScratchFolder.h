#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qc::test {

// The running GoogleTest test as "Suite.Name", or "" outside one (a Qt test, a benchmark).
std::string CurrentTestName();

// A fresh folder of its own under the system's temporary folder, removed with everything
// in it when the object goes. Its name carries the tag and the process id for whoever
// finds a leftover, and a random part from mkdtemp, so that two runs at once, or two
// tests of one tag, never share (and so never delete) each other's folder.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view tag = CurrentTestName());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::string Path(std::string_view name) const { return (dir_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path dir_;
};

} // namespace qc::test
