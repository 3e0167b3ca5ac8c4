#pragma once
// A list box of the vocabulary's texts (in its encoding), kept in the learner's order
// (Collation::SortWords). Its contents are replaced whole: one model reset, so a list of a
// million words refills at once. The word lists show words of the table by their indices, so a
// line is a number until it is painted; other lists (equivalents with their pronunciations)
// hold their own lines.
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Collation.h"
#include "platform/TextEncoding.h"

namespace VocEngine {
struct TVocWord;
}

// A word list's lines are words of the table: the list keeps the order it was filled from and
// each line's place in it, and reads a line's text from the table when it is drawn or looked
// through.
using TWordOrder = std::shared_ptr<const Collation::TOrderedWords>;

class TSortedLines final : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TSortedLines(QObject* parent = nullptr);
    ~TSortedLines() override;

    // Takes the lines, sorts them and shows them.
    void SetLines(std::vector<std::string> lines);
    // Shows lines that are already in order.
    void SetSortedLines(std::vector<std::string> lines);
    // Reserves capacity for a list drawn from an order of `count` words; throws std::bad_alloc
    // before changing anything.
    void ReserveWords(std::size_t count);
    // Shows the words of `order` whose entry in `in` (by the word's index) has `bit` set, in
    // that order, with their texts as the table of VocEngine holds them. The window refills its
    // lists after every change of the table; until then a line shows the text now at its index,
    // and nothing once the index lies past the table. Takes no memory for the lines beyond what
    // the capacity ReserveWords reserved: a refill of a million words reuses the list's memory
    // instead of touching fresh pages. False, with nothing changed, when the lines would be the
    // ones shown.
    bool SetWords(TWordOrder order, const std::vector<std::uint8_t>& in, std::uint8_t bit);

    int Count() const;
    // The text of a line.
    std::string Line(int row) const;
    std::string_view LineView(int row) const;
    // The first line from `from` on whose character at `place` is `character` (the same
    // bytes), or -1: CharacterAt(Line(row), place, encoding) == character.
    int FindCharacter(int from, std::size_t place, std::string_view character,
                      Platform::TextEncoding encoding) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The view asks for the index of every line at each refill: made here without the
    // general checks' calls back into the model.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    // Every time the lines were replaced, also by the same lines (which reset nothing).
    void Refilled();

  private:
    // The word and the text at a place of the order of a list that shows words; none when its
    // index lies past the table.
    const VocEngine::TVocWord* WordOfPlace(std::size_t place) const;
    std::string_view TextOfPlace(std::size_t place) const;
    // Before the table's words go (a new vocabulary, one loaded): a list that shows them keeps
    // copies of its lines, which it shows as they were until it is filled again.
    void KeepTexts() noexcept;

    std::vector<std::string> lines_;
    // Instead of lines_ while the list shows words: the order and the places of its lines in it.
    TWordOrder order_;
    std::vector<std::uint32_t> places_;
    bool showsWords_ = false;
};

class TWordListBox final : public QListView {
    Q_OBJECT
  public:
    explicit TWordListBox(QWidget* parent = nullptr);

    void SetLines(std::vector<std::string> lines) { model_->SetLines(std::move(lines)); }
    // Shows lines already in the learner's order (Collation::SortWords), without sorting again.
    void SetSortedLines(std::vector<std::string> lines) {
        model_->SetSortedLines(std::move(lines));
    }
    // (TSortedLines::ReserveWords, SetWords)
    void ReserveWords(std::size_t count) { model_->ReserveWords(count); }
    // A refill leaves no word chosen, also when its lines are the ones shown.
    void SetWords(TWordOrder order, const std::vector<std::uint8_t>& in, std::uint8_t bit) {
        if (!model_->SetWords(std::move(order), in, bit)) {
            clearSelection();
            selectionModel()->clearCurrentIndex();
        }
    }
    void Clear() { model_->SetLines({}); }
    int Count() const { return model_->Count(); }
    std::string Line(int row) const { return model_->Line(row); }
    int FindCharacter(int from, std::size_t place, std::string_view character,
                      Platform::TextEncoding encoding) const {
        return model_->FindCharacter(from, place, character, encoding);
    }

    // The selected line, or -1.
    int ItemIndex() const;
    void SetItemIndex(int row);
    // The first visible line; setting it scrolls that line to the top.
    int TopIndex() const;
    void SetTopIndex(int row);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

  signals:
    // A line was chosen, with the mouse or the keyboard.
    void Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

  private:
    // The height of every line, as a QListView with lines of one size takes it: the last
    // line's. Taken again after each refill and each change of font or style.
    int LineHeight() const;
    // How many whole lines the view shows at once, at least one.
    int LinesInSight() const;
    // The line at `y` of the viewport, or -1.
    int RowAt(int y) const;
    // The first and the last line a rectangle of the viewport meets, by arithmetic alone (a
    // scroll bar not yet brought back within a shorter list's range must not make it meet every
    // line); the first is past the last when it meets none.
    std::pair<int, int> RowsIn(const QRect& area) const;

    TSortedLines* model_;
    mutable int lineHeight_ = 0;  // 0: to be taken again
};
