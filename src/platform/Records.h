#pragma once
// Fixed binary records (voc.ini, langset.cfg, setup.ini, task records) are kept as their raw
// bytes; these read and write their fields. Integers and doubles are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Records {

// A length-prefixed string: one length byte, then `room` bytes, the field's capacity. Reading takes
// as many bytes as the length byte says (never more than the capacity). Storing cuts the text
// to the capacity and
// writes the length byte and the characters only; the bytes after them keep what they held.
inline std::string GetShortString(const std::uint8_t* field, std::size_t room) {
    std::size_t length = field[0];
    if (length > room) length = room;
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

inline void SetShortString(std::uint8_t* field, std::size_t room, const std::string& text) {
    const std::size_t length = text.size() < room ? text.size() : room;
    field[0] = static_cast<std::uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

inline double GetDoubleLE(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void SetDoubleLE(std::uint8_t* p, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace Records
