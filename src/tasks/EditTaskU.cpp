#include "tasks/EditTaskU.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Controls.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskHistory.h"
#include "tasks/TaskStore.h"

TEditTask* EditTask = nullptr;

TEditTask::TEditTask() {
    setObjectName(QStringLiteral("EditTask"));
    setWindowTitle(QStringLiteral("Modify Task"));
    InTaskLabel->setGeometry(0, 40, 37, 16);
    InTaskLabel->setText(QStringLiteral("Task :"));
    AddTaskConfirm->setText(QStringLiteral("&Modify Task"));
    AddTaskConfirm->setGeometry(88, 80, 99, 25);
    AddTaskConfirm->setEnabled(true);
}

TEditTask::~TEditTask() = default;

void TEditTask::FormShow() {
    // With no task selected the fields keep what they hold.
    const int selected = VodirazuForm->SelectedTask();
    if (selected >= 0) {
        const Dovaziva::TTask& task = Dovaziva::Tasks[static_cast<size_t>(selected)];
        InputTaskQuery->setText(Platform::ToQt(task.TaskText()));
        inputTaskDate->setText(Platform::ToQt(Dovaziva::FormatTaskDate(task.TaskDate())));
        inputPreWarning->setText(QString::number(task.PreWarning()));
    }
    AddTaskConfirm->setEnabled(true);
}

void TEditTask::AddTaskClick() {
    const int selected = VodirazuForm->SelectedTask();
    if (selected < 0 || !FieldsAdmitted() || !DateAccepted()) return;
    const auto index = static_cast<std::size_t>(selected);
    Dovaziva::TTask task = Dovaziva::Tasks[index];
    StoreFields(task);
    Dovaziva::ModifyTask(index, task);
    VodirazuForm->SaveTasks();
    VodirazuForm->RefreshTaskList();
}
