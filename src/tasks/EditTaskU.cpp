/*
 * Reuses the add dialog to rewrite an existing task. Showing it copies the selected record into
 * the inherited fields, and the button writes them back. Both steps ask VodirazuForm for the
 * selection afresh, so that window must exist first. A click changes the table through ModifyTask,
 * then saves the file, then rebuilds the list.
 */
#include "tasks/EditTaskU.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/Dates.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskHistory.h"
#include "tasks/TaskStore.h"
#include "ui_AddNewTaskU.h"

TEditTask* EditTask = nullptr;

TEditTask::TEditTask() {
    setObjectName(QStringLiteral("EditTask"));
    setWindowTitle(QStringLiteral("Modify Task"));
    ui_->InTaskLabel->setGeometry(0, 40, 37, 16);
    ui_->InTaskLabel->setText(QStringLiteral("Task :"));
    ui_->AddTask->setText(QStringLiteral("&Modify Task"));
    ui_->AddTask->setGeometry(88, 80, 99, 25);
    ui_->AddTask->setEnabled(true);
}

TEditTask::~TEditTask() = default;

void TEditTask::FormShow() {
    // With no task selected the fields keep what they hold.
    const int selected = VodirazuForm->SelectedTask();
    if (selected >= 0) {
        const Dovaziva::TTask& task = Dovaziva::Tasks[static_cast<size_t>(selected)];
        ui_->InputTaskQuery->setText(Platform::ToQt(task.TaskText()));
        ui_->inputTaskDate->setText(Platform::ToQt(Platform::FormatTaskDate(task.TaskDate())));
        ui_->inputPreWarning->setText(QString::number(task.PreWarning()));
    }
    ui_->AddTask->setEnabled(true);
}

void TEditTask::AddTaskClick() {
    const int selected = VodirazuForm->SelectedTask();
    if (selected < 0 || !FieldsAdmitted() || !DateAccepted()) return;
    const auto index = static_cast<std::size_t>(selected);
    // Edit a copy, not the table's record: ModifyTask compares the two and would record no undo
    // step if they were already equal. The copy also carries over the bytes no field covers.
    Dovaziva::TTask task = Dovaziva::Tasks[index];
    StoreFields(task);
    Dovaziva::ModifyTask(index, task);
    VodirazuForm->SaveTasks();
    VodirazuForm->RefreshTaskList();
}
