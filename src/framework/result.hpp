#pragma once
// The answer of every command and most module functions: a value or a plain error text.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace kova {

// Command values keep the field order in which a record is written; database rows are built
// with their keys already in byte order.
using Json = nlohmann::ordered_json;

struct Error {
    std::string text;
};

inline Error error(std::string text) { return Error{std::move(text)}; }

template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(state_).text; }

private:
    std::variant<T, Error> state_;
};

// A result that carries no value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace kova
