#pragma once
// Detached Ed25519 signatures of update installers.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova::desktop_update {

// `public_key`: the 32-byte key in standard base64. `signature`: the 64 raw bytes, or their
// standard base64 text (white space around it ignored). None when the file carries this
// signature; otherwise why not.
std::optional<std::string> check_signature(const std::filesystem::path& file, std::string_view signature,
                                           std::string_view public_key);

}  // namespace kova::desktop_update
