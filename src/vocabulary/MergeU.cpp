/*
 * Lists pending word conflicts side by side, one row each, and settles those the learner ticks.
 * ShowConflicts rebuilds the rows from the shared pending list, so a row's number is also its
 * conflict's index there. Ticks pass through ConflictListChange, which keeps one version per row.
 * TakeBtnClick then applies the ticked rows, leaves the others pending and refills the list.
 */
#include "vocabulary/MergeU.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "exchange/SyncMerge.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "ui_MergeU.h"

TMergeForm* MergeForm = nullptr;

namespace {

constexpr int OursColumn = 0, TheirsColumn = 1;

// The pronunciation follows in brackets only when there is one: "tree" with "tri" gives "tree
// [tri]", without it just "tree".
QString Shown(const SyncMerge::TWordVersion& version) {
    QString text = Platform::ToQt(version.Word, Platform::TextKind::VocabularyText);
    if (!version.Pron.empty())
        text += QStringLiteral(" [") +
                Platform::ToQt(version.Pron, Platform::TextKind::VocabularyText) +
                QStringLiteral("]");
    return text;
}

}  // namespace

TMergeForm::TMergeForm() : ui_(std::make_unique<Ui::TMergeForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    SetClientSize(480, 260, true);
    ui_->ConflictList->header()->setSectionsMovable(false);
    ui_->ConflictList->header()->resizeSection(OursColumn, 230);
    ui_->ConflictList->setAccessibleName(QStringLiteral("Words changed on both devices"));
    Platform::Connect(
        ui_->ConflictList, &QTreeWidget::itemChanged, this,
        [this](QTreeWidgetItem* item, int column) { ConflictListChange(item, column); });
    Platform::Connect(ui_->TakeBtn, &QPushButton::clicked, this, &TMergeForm::TakeBtnClick);
    Platform::Connect(ui_->CloseBtn, &QPushButton::clicked, this, &TForm::CloseWindow);
}

TMergeForm::~TMergeForm() = default;

void TMergeForm::ShowConflicts() {
    const std::vector<SyncMerge::TWordConflict>& pending = SyncMerge::PendingConflicts();
    {
        // Filling a cell emits itemChanged, which would run ConflictListChange for each of them;
        // the view still updates, since its model's signals are not blocked.
        const QSignalBlocker quiet(ui_->ConflictList);
        ui_->ConflictList->clear();
        for (const SyncMerge::TWordConflict& conflict : pending) {
            auto* item = new QTreeWidgetItem(ui_->ConflictList);
            item->setText(OursColumn, Shown(conflict.Ours));
            item->setText(TheirsColumn, Shown(conflict.Theirs));
            item->setCheckState(OursColumn, Qt::Unchecked);
            item->setCheckState(TheirsColumn, Qt::Unchecked);
        }
    }
    ui_->TakeBtn->setEnabled(false);
    // A window already open is refilled where it stands, not centred again.
    if (!pending.empty() && !isVisible()) {
        CenterOnScreen();
        ShowWindow();
    }
}

// One version a word: ticking one unticks the other.
void TMergeForm::ConflictListChange(QTreeWidgetItem* item, int column) {
    // Unticking the other column emits itemChanged again, from inside this call; filling_ ends
    // that nested call at once.
    if (filling_ || !item || item->checkState(column) != Qt::Checked) return;
    filling_ = true;
    item->setCheckState(column == OursColumn ? TheirsColumn : OursColumn, Qt::Unchecked);
    filling_ = false;
    ui_->TakeBtn->setEnabled(true);
}

void TMergeForm::TakeBtnClick() {
    std::vector<SyncMerge::TWordConflict>& pending = SyncMerge::PendingConflicts();
    std::vector<SyncMerge::TWordConflict> left;
    for (int row = 0; row < ui_->ConflictList->topLevelItemCount() && row < int(pending.size());
         ++row) {
        const QTreeWidgetItem* item = ui_->ConflictList->topLevelItem(row);
        const bool ours = item->checkState(OursColumn) == Qt::Checked;
        const bool theirs = item->checkState(TheirsColumn) == Qt::Checked;
        // At most one column is ticked, so `theirs` alone names the choice: false means this
        // device's version.
        if (ours || theirs)
            SyncMerge::ChooseVersion(pending[static_cast<std::size_t>(row)], theirs);
        else
            left.push_back(pending[static_cast<std::size_t>(row)]);
    }
    // `pending` refers to the shared list, so this must come before ShowConflicts, which reads it
    // again and renumbers the rows.
    pending = std::move(left);
    ShowConflicts();
    if (pending.empty()) CloseWindow();
}
