#pragma once
// The "Add Task" dialog: a date, the days of warning before it and a text, appended to the
// task table as a new task.
#include <memory>

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Dovaziva {
class TTask;
}

namespace Ui {
class TAddTask;
}

class TAddTask : public TForm {
    Q_OBJECT
  public:
    TAddTask();
    ~TAddTask() override;

    void InputTaskQueryChange();
    void TaskDateChange();
    // Confirm: "Add Task" appends a task, "Modify Task" changes the selected one.
    virtual void AddTaskClick();
    void CancelBtnClick();

  protected:
    // Writes the fields into a task: the text, then the date, then the days of warning. The
    // first that fails stops it, silently; the fields after it keep their values.
    void StoreFields(Dovaziva::TTask& task) const;
    // True when every field may be stored as it stands; otherwise the learner has been told
    // which character cannot be (text can reach a field without passing its gate).
    bool FieldsAdmitted() const;
    // A date field that is no date (it would be stored as day 0, 30.12.1899, and the
    // learner's date lost) is refused with a box of the forms that are read; the dialog keeps
    // what was typed, with the focus in the date field.
    bool DateAccepted();

    // The Modify Task dialog is this form too.
    std::unique_ptr<Ui::TAddTask> ui_;

  private:
    void FollowFields();
};

extern TAddTask* AddTask;
