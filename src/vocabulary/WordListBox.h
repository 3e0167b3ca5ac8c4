#pragma once
// A list box of the vocabulary's texts (in its encoding), kept in the learner's order
// (Collation::SortWords). Its contents are
// replaced whole: one sort and one model reset, so a list of a million words refills at once.
#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

class TSortedLines final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the lines, sorts them and shows them.
    void SetLines(std::vector<std::string> lines);
    // Shows lines that are already in order.
    void SetSortedLines(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<std::string> lines_;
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
    void Clear() { model_->SetLines({}); }
    int Count() const { return static_cast<int>(model_->Lines().size()); }
    const std::string& Line(int row) const {
        return model_->Lines()[static_cast<std::size_t>(row)];
    }

    // The selected line, or -1.
    int ItemIndex() const;
    void SetItemIndex(int row);
    // The first visible line; setting it scrolls that line to the top.
    int TopIndex() const;
    void SetTopIndex(int row);

  signals:
    // A line was chosen, with the mouse or the keyboard.
    void Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TSortedLines* model_;
};
