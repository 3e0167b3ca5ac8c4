#include "tasks/Dovaziva.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include "platform/Controls.h"
#include "platform/Guard.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/EditTaskU.h"
#include "tasks/TaskHistory.h"
#include "tasks/TaskStore.h"
#include "tasks/Warning.h"
#include "ui_Dovaziva.h"

TVodirazuForm* VodirazuForm = nullptr;

TVodirazuForm::TVodirazuForm() : ui_(std::make_unique<Ui::TVodirazuForm>()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);
    ui_->setupUi(this);
    TaskList = ui_->TaskList;
    AddTaskBtn = ui_->AddTaskBtn;
    EditTaskBtn = ui_->EditTaskBtn;
    CutTaskBtn = ui_->CutTaskBtn;
    CheckBtn = ui_->CheckBtn;
    CancelBtn = ui_->CancelBtn;

    // A click on the item that is already selected enables the buttons again, as a
    // selection does.
    connect(TaskList, &QListWidget::itemSelectionChanged, this,
            Platform::Guarded([this] { TaskListClick(); }));
    connect(TaskList, &QListWidget::itemClicked, this,
            Platform::Guarded([this](QListWidgetItem*) { TaskListClick(); }));
    // As in a plain list box, only the left button chooses a task.
    Platform::KeepSelectionOnRightClick(TaskList);
    const auto onClick = [this](QPushButton* button, void (TVodirazuForm::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                Platform::Guarded([this, handler] { (this->*handler)(); }));
    };
    onClick(AddTaskBtn, &TVodirazuForm::AddTaskBtnClick);
    onClick(EditTaskBtn, &TVodirazuForm::EditTaskBtnClick);
    onClick(CutTaskBtn, &TVodirazuForm::CutTaskBtnClick);
    onClick(CheckBtn, &TVodirazuForm::CheckBtnClick);
    onClick(CancelBtn, &TVodirazuForm::CancelBtnClick);

    CenterOnScreen();
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
    BindHistoryKeys();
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
    for (const Dovaziva::TTask& task : Dovaziva::CheckDueTasks()) WarningForm->Announce(task);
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
    Dovaziva::CutTask(static_cast<std::size_t>(selected));
    RefreshTaskList();
    CutTaskBtn->setEnabled(false);
    SaveTasks();
}

void TVodirazuForm::BindHistoryKeys() {
    const auto bind = [this](const QKeySequence& keys, void (TVodirazuForm::*handler)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                Platform::Guarded([this, handler] { (this->*handler)(); }));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), &TVodirazuForm::UndoTaskChange);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TVodirazuForm::RedoTaskChange);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), &TVodirazuForm::RedoTaskChange);
}

void TVodirazuForm::UndoTaskChange() {
    if (!Dovaziva::UndoTaskChange()) return;
    RefreshTaskList();
    SaveTasks();
}

void TVodirazuForm::RedoTaskChange() {
    if (!Dovaziva::RedoTaskChange()) return;
    RefreshTaskList();
    SaveTasks();
}

void TVodirazuForm::CheckBtnClick() { CheckDueTasks(); }

void TVodirazuForm::CancelBtnClick() { CloseWindow(); }
