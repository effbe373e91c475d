#pragma once
// Downloads over https only, from hosts the caller allows, bounded in size. A file is written to
// "<destination>.download" and renamed over the destination only once it is complete, so an
// earlier copy stays until then. A transfer that makes no progress for a while is abandoned.
// Blocking: run it on the blocking pool.
#include "framework/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova::platform::download {

struct Request {
    std::string url;
    std::function<bool(std::string_view host)> host_allowed;  // asked for the URL and every redirect
    std::uint64_t max_bytes = 0;
    std::string user_agent = "KovaClient/1.0";
    std::chrono::seconds stall_limit{30};  // no byte received for this long ends the transfer
    std::string authorities_file;          // certificate authorities to trust; empty: the system's
};

// Which step failed, so callers can word their own texts.
enum class Step { Request, CreateFile, WriteFile, Verify, SaveFile };

struct Failure {
    Step step;
    std::string text;
};

// The body as text (release listings, signatures).
Result<std::string> fetch(const Request& request);

// Looks at the complete temporary file before it replaces the destination; an error text refuses it.
using Verifier = std::function<std::optional<std::string>(const std::filesystem::path& temporary)>;

// Writes the body to `destination` (file mode 0666 before the umask); none on success. A refused,
// failed or unverified download removes its temporary file and leaves the destination as it was.
std::optional<Failure> to_file(const Request& request, const std::filesystem::path& destination,
                               const Verifier& verify = {});

// The host of an URL as the URL parser writes it (lower case, punycode, "[::1]"), if it parses.
std::optional<std::string> host_of(std::string_view url);

}  // namespace kova::platform::download
