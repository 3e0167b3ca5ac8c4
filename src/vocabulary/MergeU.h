#pragma once
// The "Merge" window: the words that this device and another one both changed to different
// texts, after a sync tool's copy was merged. Neither version is ticked for the learner; the
// table holds this device's until one is chosen, and the other device's waits here.
#include <memory>

#include "platform/Form.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class TMergeForm;
}

class TMergeForm : public TForm {
    Q_OBJECT
  public:
    TMergeForm();
    ~TMergeForm() override;

    // Fills the list from the conflicts waiting, and shows the window when there are any.
    void ShowConflicts();

    void ConflictListChange(QTreeWidgetItem* item, int column);
    void TakeBtnClick();

  private:
    std::unique_ptr<Ui::TMergeForm> ui_;
    bool filling_ = false;
};

extern TMergeForm* MergeForm;
