#pragma once
// The "Add Task" dialog.
#include "platform/Form.h"

class TAddTask : public TForm {
    Q_OBJECT
public:
    TAddTask();
    ~TAddTask() override;
};

extern TAddTask* AddTask;
