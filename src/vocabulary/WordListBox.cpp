#include "vocabulary/WordListBox.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "platform/Controls.h"
#include "vocabulary/Collation.h"

void TSortedLines::SetLines(std::vector<std::string> lines) {
    Collation::SortWords(lines);
    SetSortedLines(std::move(lines));
}

void TSortedLines::SetSortedLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int TSortedLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TSortedLines::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !index.isValid() ||
        index.row() >= rowCount())
        return {};
    const QString line = Platform::ToQt(lines_[static_cast<std::size_t>(index.row())],
                                        Platform::TextKind::VocabularyText);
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
