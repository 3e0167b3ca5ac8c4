#include "vocabulary/WordListBox.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <atomic>

#include "engine/Collation.h"
#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Parallel.h"

namespace {

// The lists there are, told before the table's words go.
std::vector<TSortedLines*>& Lists() {
    static std::vector<TSortedLines*> lists;
    return lists;
}

}  // namespace

TSortedLines::TSortedLines(QObject* parent) : QAbstractListModel(parent) {
    Lists().push_back(this);
    VocEngine::SetBeforeWordsGo([] {
        for (TSortedLines* list : Lists()) list->KeepTexts();
    });
}

TSortedLines::~TSortedLines() { std::erase(Lists(), this); }

void TSortedLines::KeepTexts() noexcept {
    if (!showsWords_) return;
    std::vector<std::string> kept;
    bool whole = true;
    try {
        kept.reserve(places_.size());
        for (const std::uint32_t place : places_) kept.emplace_back(TextOfPlace(place));
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    // The same lines in the same rows: nothing the view holds changes. Without the memory for
    // them the list is emptied instead.
    if (!whole) beginResetModel();
    lines_ = whole ? std::move(kept) : std::vector<std::string>();
    order_.reset();
    places_.clear();
    showsWords_ = false;
    if (!whole) endResetModel();
}

void TSortedLines::SetLines(std::vector<std::string> lines) {
    Collation::SortWords(lines);
    SetSortedLines(std::move(lines));
}

void TSortedLines::SetSortedLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    order_.reset();
    places_.clear();
    showsWords_ = false;
    endResetModel();
    emit Refilled();
}

void TSortedLines::ReserveWords(std::size_t count) { places_.reserve(count); }

bool TSortedLines::SetWords(TWordOrder order, const std::vector<std::uint8_t>& in,
                            std::uint8_t bit) {
    // The order is walked on every core, each core a run of it: the walk through a million
    // words is the refill's largest part. The runs' lines are counted first, so that each run
    // then writes its own part of the places.
    const Collation::TOrderedWords& words = *order;
    const auto inList = [&](std::size_t place) {
        const std::uint32_t index = words[place].Index;
        return index < in.size() && (in[index] & bit) != 0;
    };
    constexpr std::size_t MostRuns = 8;
    const std::size_t runs =
        std::min({Platform::Cores(), MostRuns, std::max<std::size_t>(words.size() >> 16, 1)});
    const auto runOf = [&](std::size_t r) {
        return std::pair{words.size() * r / runs, words.size() * (r + 1) / runs};
    };
    std::array<std::size_t, MostRuns + 1> before{};  // the lines of the runs before each run
    const auto forRuns = [&](const auto& each) {
        Platform::ForRangesOnCores(runs, 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t r = first; r < last; ++r) each(r);
        });
    };
    forRuns([&](std::size_t r) {
        std::size_t lines = 0;
        for (auto [place, end] = runOf(r); place < end; ++place) lines += inList(place) ? 1 : 0;
        before[r + 1] = lines;
    });
    for (std::size_t r = 0; r < runs; ++r) before[r + 1] += before[r];
    // Within the capacity ReserveWords reserved, no allocation once the list has begun to change: a
    // smaller capacity holds the first lines.
    const std::size_t lines = std::min(before[runs], places_.capacity());
    // The same order and the same lines (the other list's language changed): the lines are
    // the ones shown, and the view keeps its place and its choice.
    if (showsWords_ && order == order_ && places_.size() == before[runs]) {
        std::atomic<bool> same = true;
        forRuns([&](std::size_t r) {
            std::size_t line = before[r];
            for (auto [place, end] = runOf(r); place < end && same; ++place)
                if (inList(place) && places_[line++] != place) same = false;
        });
        if (same) {
            emit Refilled();
            return false;
        }
    }
    beginResetModel();
    lines_.clear();
    places_.resize(lines);
    const auto fill = [&](std::size_t r) {
        std::size_t line = before[r];
        for (auto [place, end] = runOf(r); place < end && line < lines; ++place)
            if (inList(place)) places_[line++] = static_cast<std::uint32_t>(place);
    };
    try {
        forRuns(fill);
    } catch (...) {
        for (std::size_t r = 0; r < runs; ++r) fill(r);  // the list is never left half
    }
    order_ = std::move(order);
    showsWords_ = true;
    endResetModel();
    emit Refilled();
    return true;
}

int TSortedLines::Count() const {
    return static_cast<int>(showsWords_ ? places_.size() : lines_.size());
}

const VocEngine::TVocWord* TSortedLines::WordOfPlace(std::size_t place) const {
    const std::uint32_t index = (*order_)[place].Index;
    const VocEngine::TVocabulary& table = VocEngine::Vocabulary;
    return index < table.size() ? &table[index] : nullptr;
}

std::string_view TSortedLines::TextOfPlace(std::size_t place) const {
    const VocEngine::TVocWord* word = WordOfPlace(place);
    return word ? word->Word.view() : std::string_view();
}

std::string_view TSortedLines::LineView(int row) const {
    if (row < 0 || row >= Count()) return {};
    const auto at = static_cast<std::size_t>(row);
    return showsWords_ ? TextOfPlace(places_[at]) : std::string_view(lines_[at]);
}

std::string TSortedLines::Line(int row) const { return std::string(LineView(row)); }

int TSortedLines::FindCharacter(int from, std::size_t place, std::string_view character,
                                Platform::TextEncoding encoding) const {
    const auto matches = [&](std::string_view text) {
        return Platform::CharacterAt(text, place, encoding) == character;
    };
    const auto first = static_cast<std::size_t>(std::max(from, 0));
    const auto count = static_cast<std::size_t>(Count());
    if (first >= count) return -1;
    // A key that no line answers reads every line's word, from all over the table: half a
    // million of them are read on every core, each core a run of lines, the first line found
    // in the earliest run winning.
    std::atomic<std::size_t> found = count;
    // Each line's word lies anywhere in the table: the words a few lines ahead are asked for
    // first, so that the memory's wait overlaps the work on the ones before.
    constexpr std::size_t Ahead = 16;
    const auto look = [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = first + begin; row < first + end && row < found.load(); ++row) {
            std::string_view text;
            if (showsWords_) {
                if (row + Ahead < first + end)
                    __builtin_prefetch(WordOfPlace(places_[row + Ahead]));
                text = TextOfPlace(places_[row]);
            } else {
                text = lines_[row];
            }
            if (matches(text)) {
                for (std::size_t seen = found;
                     row < seen && !found.compare_exchange_weak(seen, row);)
                    ;
                return;
            }
        }
    };
    try {
        Platform::ForRangesOnCores(count - first, std::size_t{1} << 15, look);
    } catch (...) {
        look(0, count - first);  // the threads' own memory could not be had
    }
    return found < count ? static_cast<int>(found.load()) : -1;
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
    // A line shows the start of a long text: drawing or measuring a text of millions of letters
    // would hold the window for seconds at every key.
    constexpr std::size_t ShownBytes = 1024;
    std::string_view bytes = LineView(index.row());
    const bool cut = bytes.size() > ShownBytes;
    if (cut) {
        std::size_t end = ShownBytes;
        // Not inside a character of a vocabulary for any script.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80 &&
               Platform::VocabularyEncoding() == Platform::TextEncoding::Utf8)
            --end;
        bytes = bytes.substr(0, end);
    }
    QString line = Platform::ToQt(std::string(bytes), Platform::TextKind::VocabularyText);
    if (cut) line += QChar(0x2026);
    if (role == Qt::DisplayRole) return line;
    // A word of a script written right to left starts at the right, as it is read.
    return QVariant::fromValue(Qt::AlignVCenter |
                               (line.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

TWordListBox::TWordListBox(QWidget* parent) : QListView(parent), model_(new TSortedLines(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines change only by a reset: the height is taken again from the new last line.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { lineHeight_ = 0; });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit Click();
    });
}

int TWordListBox::LineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = model_->rowCount();
    const QModelIndex sample = rows > 0 ? model_->index(rows - 1) : QModelIndex();
    const int height = sample.isValid() ? itemDelegate()->sizeHint(option, sample).height() : 0;
    lineHeight_ = std::max(height, 1);
    return lineHeight_;
}

int TWordListBox::LinesInSight() const { return std::max(viewport()->height() / LineHeight(), 1); }

int TWordListBox::RowAt(int y) const {
    const int content = y + verticalOffset();
    if (content < 0) return -1;
    const int row = content / LineHeight();
    return row < Count() ? row : -1;
}

void TWordListBox::doItemsLayout() {
    // Nothing to place: only the scroll bar follows the number of lines.
    QAbstractItemView::doItemsLayout();
}

std::pair<int, int> TWordListBox::RowsIn(const QRect& area) const {
    const QRect lines = area.normalized().translated(0, verticalOffset());
    const int height = LineHeight();
    if (lines.bottom() < 0) return {0, -1};
    return {std::max(lines.top(), 0) / height, std::min(lines.bottom() / height, Count() - 1)};
}

void TWordListBox::updateGeometries() {
    // As a QListView scrolling a line at a time: a page is the lines that fit whole, and the
    // last page ends with the last line.
    const int rows = Count();
    QScrollBar* bar = verticalScrollBar();
    if (geometry().isEmpty() || rows <= 0) {
        bar->setRange(0, 0);
    } else {
        const int height = LineHeight();
        const bool allInSight = static_cast<long long>(rows) * height <= viewport()->height();
        const int page = allInSight ? rows + 1 : viewport()->height() / height;
        bar->setSingleStep(1);
        bar->setPageStep(std::max(page, 1));
        bar->setRange(0, std::max(rows - page, 0));
    }
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int TWordListBox::horizontalOffset() const { return 0; }

int TWordListBox::verticalOffset() const { return verticalScrollBar()->value() * LineHeight(); }

void TWordListBox::scrollContentsBy(int dx, int dy) {
    QAbstractItemView::scrollContentsBy(dx, dy * LineHeight());
}

QRect TWordListBox::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_ || index.row() >= Count()) return {};
    const int height = LineHeight();
    return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

QModelIndex TWordListBox::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width()) return {};
    const int row = RowAt(point.y());
    return row >= 0 ? model_->index(row) : QModelIndex();
}

void TWordListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A refill just made has not set the scroll bar's range yet.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    if (!rect.isValid()) return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible) {
        if (area.contains(rect)) {
            viewport()->update(rect);
            return;
        }
        hint = rect.top() < area.top() ? PositionAtTop : PositionAtBottom;
    }
    const int row = index.row();
    const int fit = std::min(row + 1, LinesInSight());
    int top = row;
    if (hint == PositionAtBottom) top = row - fit + 1;
    if (hint == PositionAtCenter) top = row - fit / 2;
    verticalScrollBar()->setValue(top);
}

QModelIndex TWordListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = Count();
    if (rows <= 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model_->index(0);
    const int row = current.row();
    // A page moves to the last line that was in sight with the current one, as a QListView does.
    const int page = std::max(LinesInSight() - 1, 1);
    int to = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MovePageUp:
            to = row - page;
            break;
        case MovePageDown:
            to = row + page;
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return model_->index(std::clamp(to, 0, rows - 1));
}

void TWordListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const auto [first, last] = RowsIn(rect);
    QItemSelection lines;
    if (first <= last) lines.select(model_->index(first), model_->index(last));
    selectionModel()->select(lines, command);
}

void TWordListBox::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QModelIndex hover = viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    const auto [first, last] = RowsIn(event->rect());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (enabled) option.palette.setCurrentColorGroup(QPalette::Normal);
        if (focus && current == index) option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        itemDelegate()->paint(&painter, option, index);
    }
}

void TWordListBox::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void TWordListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        lineHeight_ = 0;
    QListView::changeEvent(event);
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
    const int top = RowAt(0);
    return top >= 0 ? top : 0;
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
