#pragma once
// Reader of the KEY=value files of the system (os-release, machine-info): shell-style quoting,
// comments and blank lines.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova::device {

// The unquoted value of `key`, or nothing when the file or the key is missing.
std::optional<std::string> env_file_value(const std::filesystem::path& file, std::string_view key);

}  // namespace kova::device
