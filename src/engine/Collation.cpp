#include "engine/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <QLocale>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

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

// The packed weights of eight bytes of a text from `from` on, zeros after its end: where two
// such numbers differ they order the texts as Less does, and most comparisons end there.
std::uint64_t HeadOf(std::string_view text, std::size_t from = 0) {
    const auto& w = Weights();
    std::uint64_t head = 0;
    for (std::size_t k = from; k < from + 8; ++k)
        head = (head << 8) | (k < text.size() ? w[static_cast<unsigned char>(text[k])] : 0u);
    return head;
}

// Less with three outcomes: below 0 when `a` comes first, 0 for the same bytes.
int Compare(std::string_view a, std::string_view b) {
    const auto& w = Weights();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t x = w[static_cast<unsigned char>(a[i])];
        const std::uint8_t y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);  // bytes as unsigned values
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

// The ICU name of the learner's locale, empty for the C locale, where QCollator does without ICU.
std::string LocaleName() {
    const QLocale locale;
    if (locale.language() == QLocale::C) return {};
    return locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

// The key a text of a vocabulary for any script is ordered by, its bytes compared as unsigned
// numbers and a key that begins a longer one first: the folded text's sort key as QCollator
// makes it for the learner's locale, with ICU's own calls so that the keys are plain bytes to be
// compared without a call each. In the C locale QCollator does without ICU and the key is the
// folded text in UTF-8. A collator serves one thread at a time: every thread makes its own.
class TKeyMaker {
  public:
    // For the locale `LocaleName` gave, read where the work was asked for (the default locale
    // is the program's, set and read on its main thread).
    explicit TKeyMaker(const std::string& locale) {
        if (locale.empty()) return;
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status)) {
            collator_ = nullptr;  // every key empty, the texts ordered by their bytes
            failed_ = true;
            return;
        }
        // The settings of a default QCollator.
        const std::pair<UColAttribute, UColAttributeValue> settings[] = {
            {UCOL_NORMALIZATION_MODE, UCOL_ON},
            {UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH},
            {UCOL_NUMERIC_COLLATION, UCOL_OFF},
            {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE}};
        for (const auto& [attribute, value] : settings) {
            status = U_ZERO_ERROR;
            ucol_setAttribute(collator_, attribute, value, &status);
        }
    }
    ~TKeyMaker() {
        if (collator_ != nullptr) ucol_close(collator_);
    }
    TKeyMaker(const TKeyMaker&) = delete;
    TKeyMaker& operator=(const TKeyMaker&) = delete;

    // Appends the key of `text`, UTF-8, to `keys`.
    void Append(std::string_view text, std::string& keys) {
        if (failed_) return;
        Fold(text);
        if (collator_ == nullptr) {
            AppendUtf8(folded_, keys);
            return;
        }
        const auto* units = reinterpret_cast<const UChar*>(folded_.data());
        const auto length = static_cast<std::int32_t>(folded_.size());
        if (buffer_.size() < 64 + 4 * folded_.size()) buffer_.resize(64 + 4 * folded_.size());
        std::int32_t size = ucol_getSortKey(collator_, units, length, buffer_.data(),
                                            static_cast<std::int32_t>(buffer_.size()));
        if (size > static_cast<std::int32_t>(buffer_.size())) {
            buffer_.resize(static_cast<std::size_t>(size));
            size = ucol_getSortKey(collator_, units, length, buffer_.data(), size);
        }
        // The key's closing zero adds nothing to the order.
        if (size > 1)
            keys.append(reinterpret_cast<const char*>(buffer_.data()),
                        static_cast<std::size_t>(size - 1));
    }

    // The first bytes of a key, as many as `head` holds, zeros after its end. Two texts whose
    // heads differ are in the order of their heads; where the heads are the same, their whole
    // keys decide unless both heads are whole. ICU makes a head without the rest of the key.
    template <std::size_t N>
    bool Head(std::string_view text, std::array<std::uint8_t, N>& head) {
        head.fill(0);
        if (failed_) return true;
        Fold(text);
        if (collator_ == nullptr) {
            utf8_.clear();
            AppendUtf8(folded_, utf8_);
            std::copy_n(utf8_.begin(), std::min(N, utf8_.size()), head.begin());
            return utf8_.size() < N;
        }
        UCharIterator units;
        uiter_setString(&units, reinterpret_cast<const UChar*>(folded_.data()),
                        static_cast<std::int32_t>(folded_.size()));
        std::uint32_t state[2] = {0, 0};
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t size = ucol_nextSortKeyPart(collator_, &units, state, head.data(),
                                                       static_cast<std::int32_t>(N), &status);
        if (U_FAILURE(status)) {
            head.fill(0);  // the whole keys decide
            return false;
        }
        return size < static_cast<std::int32_t>(N);
    }

  private:
    void Fold(std::string_view text) {
        folded_.clear();
        if (!FoldByCharacters(text)) {
            // Not well-formed UTF-8 (never so from the text gate): as Qt decodes it.
            const QString folded = Folded(Platform::Decode(text, Platform::TextEncoding::Utf8));
            folded_.assign(reinterpret_cast<const char16_t*>(folded.utf16()),
                           static_cast<std::size_t>(folded.size()));
        }
    }

    // Folding works on each character alone (only marks move in the decomposition, and they go),
    // so the folded form of each character of the first plane is made once, by Folded, and kept.
    bool FoldByCharacters(std::string_view text) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* const end = p + text.size();
        while (p < end) {
            if (*p < 0x80) {  // ASCII folds to its small letters
                const char16_t c = *p++;
                folded_ += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
                continue;
            }
            const char32_t c = NextCharacter(p, end);
            if (c == Invalid) return false;
            if (c >= 0x10000) {
                const QString folded = Folded(QString::fromUcs4(&c, 1));
                folded_.append(reinterpret_cast<const char16_t*>(folded.utf16()),
                               static_cast<std::size_t>(folded.size()));
                continue;
            }
            if (foldedAt_.empty()) foldedAt_.assign(0x10000, NotYet);
            std::uint32_t& at = foldedAt_[c];
            if (at == NotYet) {
                const QString folded = Folded(QString(QChar(static_cast<char16_t>(c))));
                at = static_cast<std::uint32_t>(pool_.size());
                pool_ += static_cast<char16_t>(folded.size());
                pool_.append(reinterpret_cast<const char16_t*>(folded.utf16()),
                             static_cast<std::size_t>(folded.size()));
            }
            folded_.append(pool_, at + 1, pool_[at]);
        }
        return true;
    }

    static constexpr char32_t Invalid = 0xFFFFFFFF;
    static constexpr std::uint32_t NotYet = 0xFFFFFFFF;

    // The character a well-formed UTF-8 sequence of two to four bytes at `p` codes, or Invalid.
    static char32_t NextCharacter(const unsigned char*& p, const unsigned char* end) {
        const unsigned char lead = *p;
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        if (lead < 0xC2 || lead > 0xF4 || end - p <= extra) return Invalid;
        char32_t c = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return Invalid;
            c = (c << 6) | (p[k] & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Invalid;
        p += extra + 1;
        return c;
    }

    static void AppendUtf8(const std::u16string& units, std::string& out) {
        for (std::size_t k = 0; k < units.size(); ++k) {
            char32_t c = units[k];
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++k] - 0xDC00);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }

    UCollator* collator_ = nullptr;
    bool failed_ = false;
    std::u16string folded_;  // the text being keyed, folded
    std::string utf8_;
    std::vector<std::uint32_t> foldedAt_;  // where a character's folded form is in pool_
    std::u16string pool_;                  // each: its length, then its units
    std::vector<std::uint8_t> buffer_;
};

// Indexes 0 .. count-1 in the order of the texts for any script, `textAt(i)` giving each: by
// their keys, then by the texts' bytes, then by index. The heads of the keys, made on every
// core, settle nearly every place; only where heads are the same are the whole keys made.
template <class TextAt>
std::vector<std::uint32_t> OrderByKeys(std::size_t count, TextAt textAt) {
    struct TEntry {
        std::uint64_t head, next;  // the key's first sixteen bytes
        std::uint32_t index;
        bool whole;  // the head holds the whole key
    };
    std::vector<TEntry> entries(count);
    const std::string locale = LocaleName();
    Platform::ForRangesOnCores(count, 1u << 14, [&](std::size_t begin, std::size_t end) {
        TKeyMaker maker(locale);
        std::array<std::uint8_t, 16> head;
        for (std::size_t i = begin; i < end; ++i) {
            const bool whole = maker.Head(textAt(i), head);
            std::uint64_t first = 0, second = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                first = (first << 8) | head[k];
                second = (second << 8) | head[k + 8];
            }
            entries[i] = {first, second, static_cast<std::uint32_t>(i), whole};
        }
    });
    Platform::SortOnCores(entries, [](const TEntry& x, const TEntry& y) {
        if (x.head != y.head) return x.head < y.head;
        if (x.next != y.next) return x.next < y.next;
        return x.index < y.index;
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t place = 0; place < count; ++place) order[place] = entries[place].index;
    // The words of one head among themselves; the collator is made only if whole keys are.
    std::optional<TKeyMaker> maker;
    std::vector<std::string> keys;
    for (std::size_t first = 0, last = 0; first < count; first = last) {
        last = first + 1;
        bool allWhole = entries[first].whole;
        while (last < count && entries[last].head == entries[first].head &&
               entries[last].next == entries[first].next)
            allWhole = entries[last++].whole && allWhole;
        if (last - first < 2) continue;
        const auto run = order.begin() + static_cast<std::ptrdiff_t>(first);
        const auto runEnd = order.begin() + static_cast<std::ptrdiff_t>(last);
        if (allWhole) {  // the same keys: by the texts, the indexes already in order
            std::stable_sort(run, runEnd, [&](std::uint32_t x, std::uint32_t y) {
                return textAt(x) < textAt(y);
            });
            continue;
        }
        const std::vector<std::uint32_t> indexes(run, runEnd);
        keys.assign(indexes.size(), std::string());
        if (!maker) maker.emplace(locale);
        for (std::size_t k = 0; k < indexes.size(); ++k) maker->Append(textAt(indexes[k]), keys[k]);
        std::vector<std::uint32_t> places(indexes.size());
        for (std::size_t k = 0; k < places.size(); ++k) places[k] = static_cast<std::uint32_t>(k);
        // Stable: equal keys and texts keep the order of their indexes.
        std::stable_sort(places.begin(), places.end(), [&](std::uint32_t x, std::uint32_t y) {
            if (const int by = keys[x].compare(keys[y]); by != 0) return by < 0;
            return textAt(indexes[x]) < textAt(indexes[y]);
        });
        for (std::size_t k = 0; k < places.size(); ++k)
            run[static_cast<std::ptrdiff_t>(k)] = indexes[places[k]];
    }
    return order;
}

void SortAnyScript(std::vector<std::string>& lines) {
    const std::vector<std::uint32_t> order =
        OrderByKeys(lines.size(), [&lines](std::size_t i) -> std::string_view { return lines[i]; });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const std::uint32_t i : order) sorted.push_back(std::move(lines[i]));
    lines.swap(sorted);
}

}  // namespace

bool Less(std::string_view a, std::string_view b) { return Compare(a, b) < 0; }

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
    // The words in the learner's order. Never changed while a list holds it: a change makes a
    // new one, so that a list's places in it hold until its next refill.
    std::shared_ptr<TOrderedWords> order = std::make_shared<TOrderedWords>();
} ranks;

// The order's entries for the table's words by their indexes in that order.
template <class IndexOf>
void FillOrder(std::size_t count, IndexOf indexOf, TOrderedWords& order) {
    order.resize(count);
    Platform::ForRangesOnCores(count, 1u << 16, [&](std::size_t begin, std::size_t end) {
        for (std::size_t place = begin; place < end; ++place) order[place] = {indexOf(place)};
    });
}

// The classic order. Each word's entry holds the weights of its first eight bytes as one
// number, which places nearly every word; words of the same number (texts alike in their first
// eight letters, or told apart only by case and accents) are then put in order by their texts.
// 12 bytes an entry: a million of them are held beside the table while it is sorted.
void OrderClassic(const VocEngine::TVocabulary& words, TOrderedWords& order) {
    struct Entry {
        std::uint32_t high, low;  // the head
        std::uint32_t index;
        std::uint64_t Head() const { return std::uint64_t{high} << 32 | low; }
    };
    const auto& w = Weights();
    // The first two weights, the top of the head.
    const auto bucketOf = [&](std::size_t i) {
        const std::string_view text = words[i].Word;
        const std::size_t first = text.empty() ? 0 : w[static_cast<unsigned char>(text[0])];
        return text.size() < 2 ? first << 8 : first << 8 | w[static_cast<unsigned char>(text[1])];
    };
    const auto make = [&](std::size_t i) {
        const std::uint64_t head = HeadOf(words[i].Word);
        return Entry{static_cast<std::uint32_t>(head >> 32), static_cast<std::uint32_t>(head),
                     static_cast<std::uint32_t>(i)};
    };
    const std::size_t count = words.size();
    // The order's memory, fresh pages that take a while to clear, is allocated on a thread of its
    // own while the entries are sorted.
    std::exception_ptr unmade;
    std::jthread sizing;
    try {
        sizing = std::jthread([&] {
            try {
                order.resize(count);
            } catch (...) {
                unmade = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        order.resize(count);
    }
    const std::unique_ptr<Entry[]> entries = Platform::MakeSortedOnCores<Entry>(
        count, bucketOf, make, [](const Entry& e) { return e.Head(); });
    if (sizing.joinable()) sizing.join();
    if (unmade) std::rethrow_exception(unmade);
    const auto sameHead = [&](std::size_t a, std::size_t b) {
        return entries[a].Head() == entries[b].Head();
    };
    const auto byText = [&words](const Entry& x, const Entry& y) {
        const int by = Compare(words[x.index].Word, words[y.index].Word);
        return by != 0 ? by < 0 : x.index < y.index;
    };
    // Each core walks a part of the entries; a run of one head is the part's it begins in. The
    // words of a run lie anywhere in the table: those a few entries ahead are asked for early,
    // so that the waits for memory overlap.
    Platform::ForRangesOnCores(count, 1u << 14, [&](std::size_t begin, std::size_t end) {
        const auto runStart = [&](std::size_t k) {
            while (k > 0 && k < count && sameHead(k - 1, k)) ++k;
            return k;
        };
        begin = runStart(begin);
        end = runStart(end);
        constexpr std::size_t Ahead = 16;
        std::size_t asked = begin;
        for (std::size_t first = begin, last = begin; first < end; first = last) {
            for (last = first + 1; last < end && sameHead(first, last); ++last) {
            }
            for (; asked < std::min(last + Ahead, end); ++asked) {
                const bool tied = (asked > 0 && sameHead(asked - 1, asked)) ||
                                  (asked + 1 < count && sameHead(asked, asked + 1));
                if (tied) __builtin_prefetch(&words[entries[asked].index]);
            }
            if (last - first > 1) Platform::SortOnCores(&entries[first], &entries[last], byText);
            for (std::size_t k = first; k < last; ++k) order[k] = {entries[k].index};
        }
    });
}

// The order for any script: the collation keys, the slow part, made on every core.
void OrderAnyScript(const VocEngine::TVocabulary& words, TOrderedWords& order) {
    const std::vector<std::uint32_t> indexes = OrderByKeys(
        words.size(), [&words](std::size_t i) -> std::string_view { return words[i].Word; });
    FillOrder(
        indexes.size(), [&indexes](std::size_t place) { return indexes[place]; }, order);
}

void RankAll(Platform::TextEncoding encoding) {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    auto fresh = std::make_shared<TOrderedWords>();
    if (encoding == Platform::TextEncoding::Utf8)
        OrderAnyScript(words, *fresh);
    else
        OrderClassic(words, *fresh);
    ranks.order = std::move(fresh);
}

// Words appended since the order was made find their places by halving, each compared with a
// few of the words already placed.
void RankAppended(Platform::TextEncoding encoding) {
    const VocEngine::TVocabulary& words = VocEngine::Vocabulary;
    const bool anyScript = encoding == Platform::TextEncoding::Utf8;
    if (ranks.order.use_count() > 1) ranks.order = std::make_shared<TOrderedWords>(*ranks.order);
    TOrderedWords& order = *ranks.order;
    TKeyMaker maker(LocaleName());
    const auto keyOf = [&maker](std::string_view text) {
        std::string key;
        maker.Append(text, key);
        return key;
    };
    for (std::size_t i = order.size(); i < words.size(); ++i) {
        const std::string_view text = words[i].Word;
        const std::string key = anyScript ? keyOf(text) : std::string();
        const auto before = [&](std::uint32_t self, const TOrderedWord& placed) {
            const std::uint32_t other = placed.Index;
            const std::string_view theirs = words[other].Word;
            if (anyScript) {
                const int by = key.compare(keyOf(theirs));
                if (by != 0) return by < 0;
                if (text != theirs) return text < theirs;
            } else {
                if (Less(text, theirs)) return true;
                if (Less(theirs, text)) return false;
            }
            return self < other;
        };
        const auto at =
            std::upper_bound(order.begin(), order.end(), static_cast<std::uint32_t>(i), before);
        order.insert(at, TOrderedWord{static_cast<std::uint32_t>(i)});
    }
}

void UpdateRanks() {
    VocEngine::WaitForTableWork();
    const std::size_t count = VocEngine::Vocabulary.size();
    const Platform::TextEncoding encoding = Platform::VocabularyEncoding();
    if (ranks.version != VocEngine::WordOrderVersion() || ranks.encoding != encoding ||
        ranks.order->size() > count) {
        ranks.version = ~std::uint64_t{0};  // not valid until whole
        RankAll(encoding);
    } else if (ranks.order->size() < count) {
        // Many at once (a whole import) are placed faster by ranking everything again.
        const std::size_t appended = count - ranks.order->size();
        ranks.version = ~std::uint64_t{0};
        if (ranks.order->empty() || (appended > 1024 && appended > count / 64))
            RankAll(encoding);
        else
            RankAppended(encoding);
    }
    ranks.version = VocEngine::WordOrderVersion();
    ranks.encoding = encoding;
}

}  // namespace

void BeginWordOrder() {
    // The order for any script asks the learner's locale, which is read on the main thread.
    if (Platform::VocabularyEncoding() == Platform::TextEncoding::CodePage)
        VocEngine::BeginTableWork(UpdateRanks);
    else
        VocEngine::BeginTableWork(nullptr);
}

std::vector<std::uint32_t> WordRanks() {
    UpdateRanks();
    const TOrderedWords& order = *ranks.order;
    std::vector<std::uint32_t> rank(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        rank[order[place].Index] = static_cast<std::uint32_t>(place);
    return rank;
}

const TOrderedWords& WordOrder() {
    UpdateRanks();
    return *ranks.order;
}

std::shared_ptr<const TOrderedWords> SharedWordOrder() {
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
