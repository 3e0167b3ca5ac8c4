#include "tasks/Dovaziva.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/Guard.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskStore.h"
#include "tasks/Warning.h"

TVodirazuForm* VodirazuForm = nullptr;

namespace {

QPushButton* AddButton(TVodirazuForm* form, const char* name, const char* caption, int top,
                       void (TVodirazuForm::*handler)()) {
    auto* button = new QPushButton(QString::fromLatin1(caption), form);
    button->setObjectName(QString::fromLatin1(name));
    Platform::Place(button, 305, top, 81, 25);
    QObject::connect(button, &QPushButton::clicked, form,
                     Platform::Guarded([form, handler] { (form->*handler)(); }));
    return button;
}

}  // namespace

TVodirazuForm::TVodirazuForm() {
    setObjectName(QStringLiteral("VodirazuForm"));
    setWindowTitle(QStringLiteral("Zuzuvavu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);
    SetClientSize(387, 202, true);

    TaskList = new QListWidget(this);
    TaskList->setObjectName(QStringLiteral("TaskList"));
    Platform::Place(TaskList, 0, 0, 305, 201);
    TaskList->setSelectionMode(QAbstractItemView::SingleSelection);
    TaskList->setUniformItemSizes(true);
    // A click on the item that is already selected enables the buttons again, as a
    // selection does.
    connect(TaskList, &QListWidget::itemSelectionChanged, this,
            Platform::Guarded([this] { TaskListClick(); }));
    connect(TaskList, &QListWidget::itemClicked, this,
            Platform::Guarded([this](QListWidgetItem*) { TaskListClick(); }));

    AddTaskBtn = AddButton(this, "AddTaskBtn", "&Add Task", 0, &TVodirazuForm::AddTaskBtnClick);
    EditTaskBtn =
        AddButton(this, "EditTaskBtn", "&Modify Task", 25, &TVodirazuForm::EditTaskBtnClick);
    CutTaskBtn = AddButton(this, "CutTaskBtn", "C&ut Task", 50, &TVodirazuForm::CutTaskBtnClick);
    CheckBtn = AddButton(this, "CheckBtn", "Check It!", 80, &TVodirazuForm::CheckBtnClick);
    CancelBtn = AddButton(this, "CancelBtn", "&Cancel", 176, &TVodirazuForm::CancelBtnClick);
    EditTaskBtn->setEnabled(false);
    CutTaskBtn->setEnabled(false);

    setTabOrder(AddTaskBtn, EditTaskBtn);
    setTabOrder(EditTaskBtn, CutTaskBtn);
    setTabOrder(CutTaskBtn, CheckBtn);
    setTabOrder(CheckBtn, CancelBtn);
    setTabOrder(CancelBtn, TaskList);

    CenterOnScreen();
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
    FormCreate();
}

TVodirazuForm::~TVodirazuForm() = default;

void TVodirazuForm::FormCreate() {
    Dovaziva::SetProgramDir();
    LoadTasks();
    RefreshTaskList();
}

void TVodirazuForm::LoadTasks() { Dovaziva::LoadTasks(); }

void TVodirazuForm::SaveTasks() { Dovaziva::SaveTasks(); }

void TVodirazuForm::DeleteTask(int Index) { Dovaziva::DeleteTask(Index); }

void TVodirazuForm::CheckDueTasks() {
    for (const Dovaziva::TTask& task : Dovaziva::CheckDueTasks()) {
        WarningForm->wDateLabel->setText(Platform::ToQt(Dovaziva::FormatTaskDate(task.TaskDate())));
        WarningForm->SetTaskText(task.TaskText());
        WarningForm->ShowModal();
    }
}

void TVodirazuForm::RefreshTaskList() {
    QStringList items;
    for (const Dovaziva::TTask& task : Dovaziva::Tasks)
        items << Platform::ToQt(Dovaziva::FormatTaskDate(task.TaskDate()) +
                                "   TASK: " + task.TaskText());
    {
        const QSignalBlocker quiet(TaskList);
        TaskList->clear();
        TaskList->addItems(items);
        for (int i = 0; i < TaskList->count(); ++i) TaskList->item(i)->setSizeHint(QSize(0, 16));
    }
    // No item is selected now, so nothing may act on one.
    EditTaskBtn->setEnabled(false);
    CutTaskBtn->setEnabled(false);
}

int TVodirazuForm::SelectedTask() const {
    const QList<QListWidgetItem*> selected = TaskList->selectedItems();
    if (selected.isEmpty()) return -1;
    const int row = TaskList->row(selected.first());
    return row < static_cast<int>(Dovaziva::Tasks.size()) ? row : -1;
}

void TVodirazuForm::TaskListClick() {
    if (SelectedTask() < 0) return;
    CutTaskBtn->setEnabled(true);
    EditTaskBtn->setEnabled(true);
}

void TVodirazuForm::AddTaskBtnClick() { AddTask->ShowWindow(); }

void TVodirazuForm::EditTaskBtnClick() {
    if (SelectedTask() < 0) return;
    EditTask->ShowWindow();
    EditTaskBtn->setEnabled(false);
}

void TVodirazuForm::CutTaskBtnClick() {
    const int selected = SelectedTask();
    if (selected < 0) return;
    DeleteTask(selected);
    RefreshTaskList();
    CutTaskBtn->setEnabled(false);
    SaveTasks();
}

void TVodirazuForm::CheckBtnClick() { CheckDueTasks(); }

void TVodirazuForm::CancelBtnClick() { CloseWindow(); }
