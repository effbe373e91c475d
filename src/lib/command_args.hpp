#pragma once
// Reads one command's JSON arguments into typed values. A missing key or a value of the wrong
// kind throws ArgumentError carrying the exact invalid-arguments text the page receives.
#include "framework/result.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kova::lib {

class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandArgs {
public:
    CommandArgs(std::string_view command, const Json& args);
    // Arguments that belong to this call alone: take_array may move values out of them.
    CommandArgs(std::string_view command, Json& args);

    std::string string(std::string_view key) const;
    std::optional<std::string> optional_string(std::string_view key) const;
    Json array(std::string_view key) const;
    // Like array, but moves the value out of arguments that belong to this call alone, so a
    // batch of thousands of statements is not copied once more after it was parsed.
    Json take_array(std::string_view key) const;
    // An array that may be absent or null.
    std::optional<Json> optional_array(std::string_view key) const;
    Json object(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optional_integer(std::string_view key) const;
    std::uint64_t unsigned_integer(std::string_view key) const;
    std::optional<std::uint64_t> optional_unsigned_integer(std::string_view key) const;
    double number(std::string_view key) const;
    bool boolean(std::string_view key) const;
    // The required value as it came, for arguments that a module reads itself.
    const Json& value(std::string_view key) const;
    // The value as it came, or nullptr when it is absent or null.
    const Json* optional_value(std::string_view key) const;
    // Throws the invalid-arguments error of `key` with the reader's reason.
    [[noreturn]] void fail(std::string_view key, const std::string& reason) const;

private:
    const Json* find(std::string_view key) const;
    const Json& require(std::string_view key) const;
    const Json& array_ref(std::string_view key) const;
    [[noreturn]] void mismatch(std::string_view key, const Json& value, std::string_view expected) const;

    std::string command_;
    const Json& args_;
    Json* movable_ = nullptr;
};

// The JSON reader's description of a value, as used in type-mismatch reasons
// ("string \"abc\"", "integer `5`", "null", "sequence", "map", ...).
std::string describe_json_value(const Json& value);

}  // namespace kova::lib
