#include "vocabulary/WordListBox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "vocabulary/Collation.h"

void TSortedLines::SetLines(std::vector<std::string> lines) {
    Collation::SortWords(lines);
    SetSortedLines(std::move(lines));
}

void TSortedLines::SetSortedLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    words_.clear();
    longTexts_.clear();
    longRows_.clear();
    showsWords_ = false;
    endResetModel();
}

void TSortedLines::ReserveWords(std::size_t count) { words_.reserve(count); }

void TSortedLines::SetWords(const std::vector<TListWord>& order,
                            const std::vector<std::uint8_t>& in, std::uint8_t bit) {
    const VocEngine::TVocabulary& table = VocEngine::Vocabulary;
    // The longer texts first, the one step that may run out of memory: the list is still whole.
    std::string longTexts;
    std::vector<TLongText> longRows;
    std::uint32_t row = 0;
    for (const TListWord& word : order) {
        if (word.Index >= in.size() || (in[word.Index] & bit) == 0) continue;
        if (word.Size > word.Head.size() && word.Index < table.size()) {
            const std::string_view text = table[word.Index].Word;
            longRows.push_back({row, longTexts.size(), text.size()});
            longTexts += text;
        }
        ++row;
    }
    beginResetModel();
    lines_.clear();
    words_.clear();
    for (const TListWord& word : order)
        if (word.Index < in.size() && (in[word.Index] & bit) != 0 &&
            words_.size() < words_.capacity())
            words_.push_back(word);
    longTexts_ = std::move(longTexts);
    longRows_ = std::move(longRows);
    showsWords_ = true;
    endResetModel();
}

int TSortedLines::Count() const {
    return static_cast<int>(showsWords_ ? words_.size() : lines_.size());
}

std::string TSortedLines::Line(int row) const {
    if (row < 0 || row >= Count()) return {};
    const auto at = static_cast<std::size_t>(row);
    if (!showsWords_) return lines_[at];
    const TListWord& word = words_[at];
    if (word.Size <= word.Head.size()) return std::string(word.Head.data(), word.Size);
    const auto longer = std::lower_bound(
        longRows_.begin(), longRows_.end(), static_cast<std::uint32_t>(row),
        [](const TLongText& text, std::uint32_t wanted) { return text.row < wanted; });
    if (longer == longRows_.end() || longer->row != static_cast<std::uint32_t>(row)) return {};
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
            HeadDecides(words_[static_cast<std::size_t>(row)], place, character, encoding, same)) {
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

void TWordListBox::SetItemIndex(int row) {
    if (row < 0 || row >= Count()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    setCurrentIndex(model_->index(row));
}

int TWordListBox::TopIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TWordListBox::SetTopIndex(int row) {
    if (row < 0 || row >= Count()) return;
    scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

void TWordListBox::keyPressEvent(QKeyEvent* event) {
    const int before = ItemIndex();
    QListView::keyPressEvent(event);
    const int after = ItemIndex();
    if (after >= 0 && after != before) emit Click();
}
