#pragma once
// The task list window "Zuzuvavu": lists the tasks, opens the dialogs that add and modify
// them, cuts them, and runs the due check.
#include <memory>

#include "platform/Form.h"

class QListWidget;
class QPushButton;

namespace Ui {
class TVodirazuForm;
}

class TVodirazuForm : public TForm {
    Q_OBJECT
  public:
    TVodirazuForm();
    ~TVodirazuForm() override;

    // The store's operations, which use none of the window's controls.
    void LoadTasks();
    void SaveTasks();
    void DeleteTask(int Index);
    // Shows a warning for every due task, one after the other, in list order.
    void CheckDueTasks();

    // Fills the list from the table; afterwards no item is selected and the buttons that
    // act on a selected task are disabled.
    void RefreshTaskList();
    // The position of the selected task, or -1 when none is selected.
    int SelectedTask() const;

    void TaskListClick();
    void AddTaskBtnClick();
    void EditTaskBtnClick();
    void CutTaskBtnClick();
    void CheckBtnClick();
    void CancelBtnClick();
    // Ctrl+Z takes back the newest add, modification or cut of this run and saves;
    // Ctrl+Shift+Z and Ctrl+Y do it again.
    void UndoTaskChange();
    void RedoTaskChange();

  protected:
    void FormCreate();

  private:
    void BindHistoryKeys();

    std::unique_ptr<Ui::TVodirazuForm> ui_;
};

extern TVodirazuForm* VodirazuForm;
