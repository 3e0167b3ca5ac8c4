#pragma once
// The "Modify Task" dialog: the "Add Task" dialog writing into the selected task.
#include "tasks/AddNewTaskU.h"

class TEditTask : public TAddTask {
    Q_OBJECT
  public:
    TEditTask();
    ~TEditTask() override;

    // Writes the fields into the task selected in the list at the moment of the click.
    void AddTaskClick() override;

  protected:
    void FormShow() override;
};

extern TEditTask* EditTask;
