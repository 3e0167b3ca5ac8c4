#include "vocabulary/WordListBox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <atomic>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Parallel.h"
#include "vocabulary/Collation.h"

void TSortedLines::SetLines(std::vector<std::string> lines) {
    Collation::SortWords(lines);
    SetSortedLines(std::move(lines));
}

void TSortedLines::SetSortedLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    order_.reset();
    places_.clear();
    longTexts_.clear();
    longRows_.clear();
    showsWords_ = false;
    endResetModel();
    emit Refilled();
}

void TSortedLines::ReserveWords(std::size_t count) { places_.reserve(count); }

namespace {

// The places in an order of the words longer than their heads, found once for each order and
// shared by the lists filled from it: a refill then looks at those few, not at every word twice.
const std::vector<std::uint32_t>& LongPlacesOf(const TWordOrder& order) {
    static std::weak_ptr<const Collation::TOrderedWords> seen;
    static std::vector<std::uint32_t> places;
    if (seen.lock() != order) {
        std::vector<std::uint32_t> found;
        const Collation::TOrderedWords& words = *order;
        for (std::size_t place = 0; place < words.size(); ++place)
            if (words[place].Size > words[place].Head.size())
                found.push_back(static_cast<std::uint32_t>(place));
        places.swap(found);
        seen = order;
    }
    return places;
}

}  // namespace

bool TSortedLines::SetWords(TWordOrder order, const std::vector<std::uint8_t>& in,
                            std::uint8_t bit) {
    // The places are counted on every core, a run of the order each, then looked at or written
    // at each run's offset: the walk through a million words is the refill's largest part.
    const Collation::TOrderedWords& words = *order;
    const auto inList = [&](std::size_t place) {
        const std::uint32_t index = words[place].Index;
        return index < in.size() && (in[index] & bit) != 0;
    };
    const std::size_t runs = words.size() >= (1u << 16) ? Platform::Cores() : 1;
    std::vector<std::size_t> offsets(runs + 1, 0);
    const auto runBegin = [&](std::size_t k) { return words.size() * k / runs; };
    Platform::ForRangesOnCores(runs, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            for (std::size_t place = runBegin(k); place < runBegin(k + 1); ++place)
                offsets[k + 1] += inList(place) ? 1 : 0;
    });
    for (std::size_t k = 0; k < runs; ++k) offsets[k + 1] += offsets[k];
    // Calls line(row, place) for each line of runs first .. last - 1 until it returns false.
    const auto eachLine = [&](std::size_t first, std::size_t last, const auto& line) {
        for (std::size_t k = first; k < last; ++k) {
            std::size_t row = offsets[k];
            for (std::size_t place = runBegin(k); place < runBegin(k + 1); ++place)
                if (inList(place) && !line(row++, place)) return;
        }
    };
    // The same order and the same places (the other list's language changed): the lines are
    // the ones shown, and the view keeps its rows as they are laid out.
    if (showsWords_ && order == order_ && offsets[runs] == places_.size()) {
        std::atomic<bool> same = true;
        Platform::ForRangesOnCores(runs, 1, [&](std::size_t first, std::size_t last) {
            eachLine(first, last, [&](std::size_t row, std::size_t place) {
                if (places_[row] != place) same = false;
                return same.load();
            });
        });
        if (same) {
            emit Refilled();
            return false;
        }
    }
    // The longer texts next, the one step that may run out of memory: the list is still whole.
    const VocEngine::TVocabulary& table = VocEngine::Vocabulary;
    std::string longTexts;
    std::vector<TLongText> longRows;
    for (const std::uint32_t place : LongPlacesOf(order)) {
        const TListWord& word = words[place];
        if (!inList(place) || word.Index >= table.size()) continue;
        const std::string_view text = table[word.Index].Word;
        longRows.push_back({place, longTexts.size(), text.size()});
        longTexts += text;
    }
    beginResetModel();
    lines_.clear();
    // Within the room ReserveWords made: no allocation once the list has begun to change.
    places_.resize(std::min(offsets[runs], places_.capacity()));
    const auto fill = [&](std::size_t first, std::size_t last) {
        eachLine(first, last, [&](std::size_t row, std::size_t place) {
            if (row >= places_.size()) return false;
            places_[row] = static_cast<std::uint32_t>(place);
            return true;
        });
    };
    try {
        Platform::ForRangesOnCores(runs, 1, fill);
    } catch (...) {
        fill(0, runs);  // the threads' own memory could not be had: the list is never left half
    }
    order_ = std::move(order);
    longTexts_ = std::move(longTexts);
    longRows_ = std::move(longRows);
    showsWords_ = true;
    endResetModel();
    emit Refilled();
    return true;
}

int TSortedLines::Count() const {
    return static_cast<int>(showsWords_ ? places_.size() : lines_.size());
}

std::string TSortedLines::Line(int row) const {
    if (row < 0 || row >= Count()) return {};
    const auto at = static_cast<std::size_t>(row);
    if (!showsWords_) return lines_[at];
    const TListWord& word = WordAt(at);
    if (word.Size <= word.Head.size()) return std::string(word.Head.data(), word.Size);
    const std::uint32_t place = places_[at];
    const auto longer = std::lower_bound(
        longRows_.begin(), longRows_.end(), place,
        [](const TLongText& text, std::uint32_t wanted) { return text.place < wanted; });
    if (longer == longRows_.end() || longer->place != place) return {};
    return longTexts_.substr(longer->begin, longer->size);
}

// Whether the head alone tells the character at `place`: in the code page when the place lies
// in the head or past the text's end; in UTF-8 when the whole text is in the head, or the
// character ends so early that the code point after it (which could be a mark of it) lies
// whole in the head too.
bool TSortedLines::HeadDecides(const TListWord& head, std::size_t place, std::string_view character,
                               Platform::TextEncoding encoding, bool& same) const {
    const std::size_t held = std::min<std::size_t>(head.Size, head.Head.size());
    const std::string_view bytes(head.Head.data(), held);
    if (encoding == Platform::TextEncoding::CodePage) {
        if (place < held) {
            same = character.size() == 1 && bytes[place] == character[0];
            return true;
        }
        if (place >= head.Size && head.Size < 255) {
            same = character.empty();
            return true;
        }
        return false;
    }
    const std::string_view found = Platform::CharacterAt(bytes, place, encoding);
    constexpr std::size_t LongestCodePoint = 4;
    const bool whole = head.Size <= head.Head.size();
    const std::size_t end =
        found.empty() ? held : static_cast<std::size_t>(found.data() + found.size() - bytes.data());
    if (!whole && (found.empty() || end + LongestCodePoint > held)) return false;
    same = found == character;
    return true;
}

int TSortedLines::FindCharacter(int from, std::size_t place, std::string_view character,
                                Platform::TextEncoding encoding) const {
    for (int row = std::max(from, 0); row < Count(); ++row) {
        bool same = false;
        if (showsWords_ &&
            HeadDecides(WordAt(static_cast<std::size_t>(row)), place, character, encoding, same)) {
            if (same) return row;
            continue;
        }
        if (Platform::CharacterAt(Line(row), place, encoding) == character) return row;
    }
    return -1;
}

int TSortedLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QModelIndex TSortedLines::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || parent.isValid() || row >= Count()) return {};
    return createIndex(row, column);
}

QVariant TSortedLines::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !index.isValid() ||
        index.row() >= rowCount())
        return {};
    const QString line = Platform::ToQt(Line(index.row()), Platform::TextKind::VocabularyText);
    if (role == Qt::DisplayRole) return line;
    // A word of a script written right to left starts at the right, as it is read.
    return QVariant::fromValue(Qt::AlignVCenter |
                               (line.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

TWordListBox::TWordListBox(QWidget* parent) : QListView(parent), model_(new TSortedLines(this)) {
    setModel(model_);
    // Every line is one text line high: no line needs measuring, however many there are.
    setUniformItemSizes(true);
    // Half a million lines take Qt tens of milliseconds to place: the first screenfuls are
    // placed and shown at once, the rest in the moments after.
    setLayoutMode(QListView::Batched);
    setBatchSize(4096);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit Click();
    });
}

int TWordListBox::ItemIndex() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current)) return -1;
    return current.row();
}

void TWordListBox::PlaceLine(int row) {
    if (visualRect(model_->index(row)).isValid()) return;
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    setLayoutMode(QListView::Batched);
}

void TWordListBox::SetItemIndex(int row) {
    if (row < 0 || row >= Count()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    PlaceLine(row);
    setCurrentIndex(model_->index(row));
}

int TWordListBox::TopIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TWordListBox::SetTopIndex(int row) {
    if (row < 0 || row >= Count()) return;
    PlaceLine(row);
    scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

void TWordListBox::keyPressEvent(QKeyEvent* event) {
    // End or Page Down lands where the last line is, also before the batches are through.
    if (Count() > 0) PlaceLine(Count() - 1);
    const int before = ItemIndex();
    QListView::keyPressEvent(event);
    const int after = ItemIndex();
    if (after >= 0 && after != before) emit Click();
}
