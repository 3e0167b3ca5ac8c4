#include "vocabulary/Collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/CodePage.h"

namespace Collation {
namespace {

// The weight of each byte of the code page: the byte of its base letter in lower case, or the
// byte itself when it is no letter or has no base letter in the code page (ł, ß).
std::array<std::uint8_t, 256> MakeWeights() {
    std::array<std::uint8_t, 256> weights{};
    for (int b = 0; b < 256; ++b) {
        weights[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
        const QChar c = CodePage::ToUnicode(static_cast<unsigned char>(b));
        if (!c.isLetter()) continue;
        const QString base = QString(c).normalized(QString::NormalizationForm_D).toLower();
        unsigned char folded = 0;
        if (!base.isEmpty() && CodePage::Encode(base.at(0), folded))
            weights[static_cast<std::size_t>(b)] = folded;
    }
    return weights;
}

const std::array<std::uint8_t, 256>& Weights() {
    static const std::array<std::uint8_t, 256> weights = MakeWeights();
    return weights;
}

}  // namespace

bool Less(const std::string& a, const std::string& b) {
    const auto& w = Weights();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t x = w[static_cast<unsigned char>(a[i])];
        const std::uint8_t y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // bytes as unsigned values
}

void Sort(std::vector<std::string>& lines) { std::sort(lines.begin(), lines.end(), Less); }

}  // namespace Collation
