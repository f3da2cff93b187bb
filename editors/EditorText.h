#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qc {

// How an editor asks the user a Yes/No question; true for Yes. The window answers it
// through its message boxes, a test through a script.
using Ask = std::function<bool(const std::string& question)>;

// Multi-line fields are stored with CR LF line breaks, as the Windows installations
// wrote them, and edited with LF breaks.
std::string ShownText(std::string_view stored);
std::string StoredText(std::string_view shown);

// The shown text cut so that its stored form has at most `width` characters; a line
// break that no longer fits whole is dropped rather than half stored.
std::string FitShownText(std::string_view shown, std::size_t width);

} // namespace qc
