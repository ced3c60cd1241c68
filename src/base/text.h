// Fixed-capacity text types shared by every subsystem: Name8 for symbol and
// token names, CountedString for file names, command text, titles and strings.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A name of exactly 8 characters, upper case, blank-padded. `length` is 8 for
// a real name and 0 for the operator tokens written with characters (%, &, |,
// ^, ~, <<, >>), whose name the scanner empties.
// The characters come first: the symbol table reads them as one 8-byte word,
// which a copy of the whole name then forwards without a stall.
struct Name8 {
    std::array<char, 8> chars{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    uint8_t length = 0;

    // Builds the blank-padded upper-case form of `text` (first 8 characters).
    static Name8 From(std::string_view text);
    bool operator==(const Name8& other) const { return chars == other.chars; }
    // Byte-by-byte order over the 8 characters (the order of symbol chains).
    int Compare(const Name8& other) const {
        return std::memcmp(chars.data(), other.chars.data(), chars.size());
    }
    std::string_view View() const { return {chars.data(), chars.size()}; }
};

inline Name8 Name8::From(std::string_view text) {
    Name8 n;
    n.length = 8;
    for (size_t i = 0; i < 8 && i < text.size(); ++i) {
        char c = text[i];
        n.chars[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return n;
}

// Text as a byte count and at most Capacity characters. Append never writes
// past the capacity: what does not fit is dropped and reported as false.
template <size_t Capacity>
struct CountedString {
    static_assert(Capacity <= 255, "the count is one byte");
    uint8_t length = 0;
    std::array<char, Capacity> chars{};

    static constexpr size_t capacity = Capacity;
    bool Append(char c) {
        if (length >= Capacity) return false;
        chars[length++] = c;
        return true;
    }
    bool Append(std::string_view text) {
        bool all = true;
        for (char c : text) all = Append(c) && all;
        return all;
    }
    void Clear() { length = 0; }
    bool Empty() const { return length == 0; }
    std::string_view View() const { return {chars.data(), length}; }
    std::string Str() const { return std::string(View()); }
    char operator[](size_t i) const { return chars[i]; }
    void Assign(std::string_view text) {
        Clear();
        Append(text);
    }
};
