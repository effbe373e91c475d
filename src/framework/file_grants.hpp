#pragma once
// Files the user picked, lent to the page that picked them: each pick gets an unguessable token, and
// the page reads the file's bytes once through the application scheme with it. The address names no
// path, so a page cannot change it into another file; a token is good for one read, in the window
// that picked, for a short while, and all of them end when the session does.
#include "framework/result.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kova::framework::file_grants {

using Clock = std::chrono::steady_clock;

// A pick the page leaves unread this long is read no more.
inline constexpr auto kLifetime = std::chrono::minutes(2);
// Unread picks held at once; a new one past this ends the oldest.
inline constexpr std::size_t kMostHeld = 16;

// What the program lets the page read of a picked path: the file to serve (links resolved), its type,
// and what the page is told of it beside the address; or why not. A picture may also be lent scaled.
struct Readable {
    std::string path;
    std::string content_type;
    Json details = Json::object();
    bool picture = false;
};

// What a loan's address answers: the file's bytes, or the picture scaled as a JPEG to the size the
// address asks for.
enum class Use { bytes, scaled_picture };
using Policy = std::function<Result<Readable>(const std::string& picked)>;

// Only picks in `window` are lent, each as the policy says.
void set_policy(std::string window, Policy policy);

// The policy's details of a pick in `window`, with the address of its bytes added as "url", and for a
// picture the address of it scaled as "scaledUrl" (each its own loan). Main loop.
Result<Json> lend(const std::string& window, const std::string& picked, Clock::time_point now = Clock::now());

// Lends `path` (which must be a regular file) to `window`: the token of its address.
Result<std::string> add(const std::string& window, const std::string& path, std::string content_type,
                        Clock::time_point now = Clock::now(), Use use = Use::bytes);

struct Opened {
    int fd = -1;  // the caller closes it
    std::uint64_t size = 0;
    std::string content_type;
    Use use = Use::bytes;
};

// Takes the token's loan (whatever the outcome, it is not taken twice) and opens the file, which must
// still be the one picked, unchanged.
Result<Opened> open(std::string_view token, std::string_view window, Clock::time_point now = Clock::now());

// The address path under the application origin that carries `token`, and the token of such a path.
std::string address_path(std::string_view token);
std::string_view token_of(std::string_view path);
bool is_address(std::string_view path);

// Ends every loan; answers how many were still unread.
std::size_t revoke_all();

}  // namespace kova::framework::file_grants
