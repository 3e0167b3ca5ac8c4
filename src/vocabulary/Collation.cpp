#include "vocabulary/Collation.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "engine/VocEngine.h"
#include "platform/CodePage.h"
#include "platform/Parallel.h"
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

// The packed weights of a text's first eight bytes: one number settles most comparisons of Less.
std::uint64_t HeadOf(const std::string& text) {
    const auto& w = Weights();
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k)
        head = (head << 8) | (k < text.size() ? w[static_cast<unsigned char>(text[k])] : 0u);
    return head;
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

QCollatorSortKey AnyScriptKey(const QCollator& collator, const std::string& text) {
    return collator.sortKey(Folded(Platform::Decode(text, Platform::TextEncoding::Utf8)));
}

void SortAnyScript(std::vector<std::string>& lines) {
    struct Entry {
        QCollatorSortKey key;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        entries.push_back({AnyScriptKey(AnyScriptCollator(), lines[i]), i});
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
    struct Entry {
        std::uint64_t head;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) entries.push_back({HeadOf(lines[i]), i});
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
    Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
    std::vector<TOrderedWord> order;  // the words in the learner's order
    std::vector<std::uint32_t> rank;  // the place of each index in `order`
} ranks;

void RankFromOrder() {
    ranks.rank.resize(ranks.order.size());
    for (std::size_t place = 0; place < ranks.order.size(); ++place)
        ranks.rank[ranks.order[place].Index] = static_cast<std::uint32_t>(place);
}

// The classic order: most words are placed by the number of their first eight weights alone.
void OrderClassic(const VocEngine::TVocabulary& words) {
    struct Entry {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Entry> entries(words.size());
    std::vector<TOrderedWord> byIndex(words.size());
    Platform::ForRangesOnCores(words.size(), 1u << 15, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto index = static_cast<std::uint32_t>(i);
            entries[i] = {HeadOf(words[i].Word), index};
            byIndex[i] = TOrderedWord::Of(index, words[i].Word);
        }
    });
    Platform::SortOnCores(entries, [&words](const Entry& x, const Entry& y) {
        if (x.head != y.head) return x.head < y.head;
        if (Less(words[x.index].Word, words[y.index].Word)) return true;
        if (Less(words[y.index].Word, words[x.index].Word)) return false;
        return x.index < y.index;
    });
    ranks.order.resize(words.size());
    for (std::size_t place = 0; place < entries.size(); ++place)
        ranks.order[place] = byIndex[entries[place].index];
}

// The order for any script: the collation keys, the slow part, made on every core, each with a
// collator of its own.
void OrderAnyScript(const VocEngine::TVocabulary& words) {
    std::vector<std::optional<QCollatorSortKey>> keys(words.size());
    ranks.order.resize(words.size());
    Platform::ForRangesOnCores(words.size(), 1u << 12, [&](std::size_t begin, std::size_t end) {
        const QCollator collator{QLocale()};
        for (std::size_t i = begin; i < end; ++i) {
            keys[i] = AnyScriptKey(collator, words[i].Word);
            ranks.order[i] = TOrderedWord::Of(static_cast<std::uint32_t>(i), words[i].Word);
        }
    });
    Platform::SortOnCores(ranks.order, [&](const TOrderedWord& a, const TOrderedWord& b) {
        const std::uint32_t x = a.Index, y = b.Index;
        const int order = keys[x]->compare(*keys[y]);
        if (order != 0) return order < 0;
        if (words[x].Word != words[y].Word) return words[x].Word < words[y].Word;
        return x < y;
    });
}

void RankAll(Platform::TextEncoding encoding) {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    if (encoding == Platform::TextEncoding::Utf8)
        OrderAnyScript(words);
    else
        OrderClassic(words);
    RankFromOrder();
}

// Words appended since the order was made find their places by halving, each compared with a
// few of the words already placed.
void RankAppended(Platform::TextEncoding encoding) {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    for (std::size_t i = ranks.order.size(); i < words.size(); ++i) {
        const std::string& text = words[i].Word;
        const bool anyScript = encoding == Platform::TextEncoding::Utf8;
        const std::optional<QCollatorSortKey> key =
            anyScript ? std::optional(AnyScriptKey(AnyScriptCollator(), text)) : std::nullopt;
        const auto before = [&](std::uint32_t self, const TOrderedWord& placed) {
            const std::uint32_t other = placed.Index;
            const std::string& theirs = words[other].Word;
            if (anyScript) {
                const int order = key->compare(AnyScriptKey(AnyScriptCollator(), theirs));
                if (order != 0) return order < 0;
                if (text != theirs) return text < theirs;
            } else {
                if (Less(text, theirs)) return true;
                if (Less(theirs, text)) return false;
            }
            return self < other;
        };
        const auto at = std::upper_bound(ranks.order.begin(), ranks.order.end(),
                                         static_cast<std::uint32_t>(i), before);
        ranks.order.insert(at, TOrderedWord::Of(static_cast<std::uint32_t>(i), text));
    }
    RankFromOrder();
}

void UpdateRanks() {
    const std::size_t count = VocEngine::Vocabulary.size();
    const Platform::TextEncoding encoding = Platform::VocabularyEncoding();
    if (ranks.version != VocEngine::WordOrderVersion() || ranks.encoding != encoding ||
        ranks.order.size() > count) {
        ranks.version = ~std::uint64_t{0};  // not valid until whole
        RankAll(encoding);
    } else if (ranks.order.size() < count) {
        // Many at once (a whole import) are placed faster by ranking everything again.
        const std::size_t appended = count - ranks.order.size();
        ranks.version = ~std::uint64_t{0};
        if (ranks.order.empty() || (appended > 1024 && appended > count / 64))
            RankAll(encoding);
        else
            RankAppended(encoding);
    }
    ranks.version = VocEngine::WordOrderVersion();
    ranks.encoding = encoding;
}

}  // namespace

const std::vector<std::uint32_t>& WordRanks() {
    UpdateRanks();
    return ranks.rank;
}

TOrderedWord TOrderedWord::Of(std::uint32_t index, const std::string& text) {
    TOrderedWord word;
    word.Index = index;
    const std::size_t kept = std::min(text.size(), word.Head.size());
    std::copy_n(text.data(), kept, word.Head.data());
    std::fill(word.Head.begin() + static_cast<std::ptrdiff_t>(kept), word.Head.end(), '\0');
    word.Size = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
    return word;
}

const std::vector<TOrderedWord>& WordOrder() {
    UpdateRanks();
    return ranks.order;
}

void SortWords(std::vector<std::string>& lines) {
    if (Platform::VocabularyEncoding() == Platform::TextEncoding::Utf8)
        SortAnyScript(lines);
    else
        Sort(lines);
}

}  // namespace Collation
