#include "vocabulary/Collation.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/VocEngine.h"
#include "platform/CodePage.h"
#include "platform/TextEncoding.h"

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

// The text as the first comparison sees it: its letters without their marks, case folded.
QString Folded(const QString& text) {
    const QString split = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(split.size());
    for (const QChar c : split) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            folded += c;
    }
    return folded.toCaseFolded();
}

const QCollator& AnyScriptCollator() {
    static const QCollator collator{QLocale()};
    return collator;
}

QCollatorSortKey AnyScriptKey(const std::string& text) {
    return AnyScriptCollator().sortKey(
        Folded(Platform::Decode(text, Platform::TextEncoding::Utf8)));
}

void SortAnyScript(std::vector<std::string>& lines) {
    struct Entry {
        QCollatorSortKey key;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) entries.push_back({AnyScriptKey(lines[i]), i});
    std::sort(entries.begin(), entries.end(), [&lines](const Entry& x, const Entry& y) {
        const int order = x.key.compare(y.key);
        if (order != 0) return order < 0;
        return lines[x.index] < lines[y.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const Entry& e : entries) sorted.push_back(std::move(lines[e.index]));
    lines.swap(sorted);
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

void Sort(std::vector<std::string>& lines) {
    // Most comparisons are settled by the weights of the first eight bytes, packed into one
    // number; only texts that agree that far are compared in full.
    const auto& w = Weights();
    struct Entry {
        std::uint64_t head;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 8; ++k)
            head = (head << 8) | (k < text.size() ? w[static_cast<unsigned char>(text[k])] : 0u);
        entries.push_back({head, i});
    }
    std::sort(entries.begin(), entries.end(), [&lines](const Entry& x, const Entry& y) {
        if (x.head != y.head) return x.head < y.head;
        return Less(lines[x.index], lines[y.index]);
    });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const Entry& e : entries) sorted.push_back(std::move(lines[e.index]));
    lines.swap(sorted);
}

namespace {

struct TRanks {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<std::uint32_t> order;  // word indices in the learner's order
    std::vector<std::uint32_t> rank;   // the place of each index in `order`
} ranks;

void RankFromOrder() {
    ranks.rank.resize(ranks.order.size());
    for (std::size_t place = 0; place < ranks.order.size(); ++place)
        ranks.rank[ranks.order[place]] = static_cast<std::uint32_t>(place);
}

void RankAll() {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(words.size());
    for (const VocEngine::TVocWord& word : words) keys.push_back(AnyScriptKey(word.Word));
    ranks.order.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) ranks.order[i] = static_cast<std::uint32_t>(i);
    std::sort(ranks.order.begin(), ranks.order.end(), [&](std::uint32_t x, std::uint32_t y) {
        const int order = keys[x].compare(keys[y]);
        if (order != 0) return order < 0;
        if (words[x].Word != words[y].Word) return words[x].Word < words[y].Word;
        return x < y;
    });
    RankFromOrder();
}

// Words appended since the order was made find their places by halving, each compared with a
// few of the words already placed.
void RankAppended() {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    for (std::size_t i = ranks.order.size(); i < words.size(); ++i) {
        const QCollatorSortKey key = AnyScriptKey(words[i].Word);
        const auto at =
            std::upper_bound(ranks.order.begin(), ranks.order.end(), static_cast<std::uint32_t>(i),
                             [&](std::uint32_t self, std::uint32_t other) {
                                 const int order = key.compare(AnyScriptKey(words[other].Word));
                                 if (order != 0) return order < 0;
                                 if (words[self].Word != words[other].Word)
                                     return words[self].Word < words[other].Word;
                                 return self < other;
                             });
        ranks.order.insert(at, static_cast<std::uint32_t>(i));
    }
    RankFromOrder();
}

}  // namespace

const std::vector<std::uint32_t>& AnyScriptRanks() {
    const std::size_t count = VocEngine::Vocabulary.size();
    if (ranks.version != VocEngine::WordOrderVersion() || ranks.order.size() > count) {
        ranks.version = ~std::uint64_t{0};  // not valid until whole
        RankAll();
        ranks.version = VocEngine::WordOrderVersion();
    } else if (ranks.order.size() < count) {
        // Many at once (a whole import) are placed faster by ranking everything again.
        const std::size_t appended = count - ranks.order.size();
        if (appended > 1024 && appended > count / 64) ranks.order.clear();
        ranks.version = ~std::uint64_t{0};
        if (ranks.order.empty())
            RankAll();
        else
            RankAppended();
        ranks.version = VocEngine::WordOrderVersion();
    }
    return ranks.rank;
}

const std::vector<std::uint32_t>& AnyScriptOrder() { return ranks.order; }

void SortWords(std::vector<std::string>& lines) {
    if (Platform::VocabularyEncoding() == Platform::TextEncoding::Utf8)
        SortAnyScript(lines);
    else
        Sort(lines);
}

}  // namespace Collation
