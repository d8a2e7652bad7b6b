// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the fuzz targets: reading fixed-width values off the
// input, a check that stops the run with a readable message, and a strict
// reader for the decimal integers the texts contain.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {

// Takes fixed-width values from the front of the input, zero-filled when the
// input runs short, so every byte string is a usable case.
class TFuzzReader {
public:
    TFuzzReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take() {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t count = size_ < sizeof(T) ? size_ : sizeof(T);
        if (count > 0) {
            std::memcpy(bytes, data_, count);
        }
        data_ += count;
        size_ -= count;
        T value{};
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    std::string_view Rest() const {
        return {reinterpret_cast<const char*>(data_), size_};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// On failure prints what was expected and aborts, which libFuzzer reports as a
// crash and saves the input. The description is only built on failure.
template <typename TDescribe>
void Require(bool ok, const char* check, TDescribe&& describe) {
    if (ok) {
        return;
    }
    const std::string detail = describe();
    std::fprintf(stderr, "\ncheck failed: %s\n%s\n", check, detail.c_str());
    std::abort();
}

inline void Require(bool ok, const char* check) {
    Require(ok, check, [] { return std::string(); });
}

// Reads a literal or a strictly written decimal integer ("-" only for
// negatives, no leading zeros, no "-0") off the front of a text.
class TTextCursor {
public:
    explicit TTextCursor(std::string_view text) : rest_(text) {}

    bool Literal(std::string_view expected) {
        if (rest_.substr(0, expected.size()) != expected) {
            return false;
        }
        rest_.remove_prefix(expected.size());
        return true;
    }

    std::optional<std::int64_t> Integer() {
        std::size_t at = 0;
        const bool negative = at < rest_.size() && rest_[at] == '-';
        if (negative) {
            ++at;
        }
        const std::size_t first = at;
        std::int64_t magnitude = 0;
        while (at < rest_.size() && rest_[at] >= '0' && rest_[at] <= '9' && at - first < 11) {
            magnitude = magnitude * 10 + (rest_[at] - '0');
            ++at;
        }
        const std::size_t digits = at - first;
        if (digits == 0 || (digits > 1 && rest_[first] == '0') || (negative && magnitude == 0)) {
            return std::nullopt;
        }
        rest_.remove_prefix(at);
        return negative ? -magnitude : magnitude;
    }

    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// The whole text is one strictly written decimal integer.
inline std::optional<std::int64_t> StrictInteger(std::string_view text) {
    TTextCursor cursor(text);
    const auto value = cursor.Integer();
    if (!value || !cursor.Rest().empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace corvanel
