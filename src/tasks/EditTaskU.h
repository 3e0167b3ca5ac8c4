#pragma once
// The "Modify Task" dialog: the "Add Task" dialog writing into the selected task.
#include "tasks/AddNewTaskU.h"

class TEditTask : public TAddTask {
    Q_OBJECT
public:
    TEditTask();
    ~TEditTask() override;
};

extern TEditTask* EditTask;
