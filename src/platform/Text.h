#pragma once
// Texts are byte strings; trimming removes leading and trailing characters of code 0x20 or
// below (blanks and control characters).
#include <string>

namespace Platform {

inline std::string Trim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
    return text.substr(first, last - first);
}

}  // namespace Platform
