/*
 * Shows the task table as a list and turns buttons and keys into calls on the Dovaziva functions.
 * Rows stand in the order of Dovaziva::Tasks, so a row number is also a task's index, and after a
 * change to the table the list must be rebuilt with RefreshTaskList. Cut, undo and redo change the
 * table, rebuild the list and save. Adding and editing go through the dialogs AddTask and
 * EditTask, which must be set before their buttons are clicked.
 */
#include "tasks/Dovaziva.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Guard.h"
#include "platform/ProgramPath.h"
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
    // A click on the item that is already selected enables the buttons again, as a
    // selection does.
    Platform::Connect(ui_->TaskList, &QListWidget::itemSelectionChanged, this,
                      &TVodirazuForm::TaskListClick);
    Platform::Connect(ui_->TaskList, &QListWidget::itemClicked, this,
                      &TVodirazuForm::TaskListClick);
    // As in a plain list box, only the left button chooses a task.
    Platform::KeepSelectionOnRightClick(ui_->TaskList);
    const auto onClick = [this](QPushButton* button, void (TVodirazuForm::*handler)()) {
        Platform::Connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(ui_->AddTaskBtn, &TVodirazuForm::AddTaskBtnClick);
    onClick(ui_->EditTaskBtn, &TVodirazuForm::EditTaskBtnClick);
    onClick(ui_->CutTaskBtn, &TVodirazuForm::CutTaskBtnClick);
    onClick(ui_->CheckBtn, &TVodirazuForm::CheckBtnClick);
    onClick(ui_->CancelBtn, &TVodirazuForm::CancelBtnClick);

    CenterOnScreen();
    BindHistoryKeys();
    // Comes after setupUi, because it fills the list widget made there.
    FormCreate();
}

TVodirazuForm::~TVodirazuForm() = default;

void TVodirazuForm::FormCreate() {
    Platform::SetProgramDir();
    LoadTasks();
    RefreshTaskList();
}

// The prefix matters in this method and the next two: without it each would call itself without
// end.
void TVodirazuForm::LoadTasks() { Dovaziva::LoadTasks(); }

void TVodirazuForm::SaveTasks() { Dovaziva::SaveTasks(); }

void TVodirazuForm::DeleteTask(int Index) { Dovaziva::DeleteTask(Index); }

void TVodirazuForm::CheckDueTasks() {
    for (const Dovaziva::TTask& task : Dovaziva::CheckDueTasks()) WarningForm->Announce(task);
}

void TVodirazuForm::RefreshTaskList() {
    QStringList items;
    for (const Dovaziva::TTask& task : Dovaziva::Tasks)
        items << Platform::ToQt(Platform::FormatTaskDate(task.TaskDate()) +
                                "   TASK: " + task.TaskText());
    {
        // Keeps TaskListClick from running while the rows are rebuilt; signals work again at the
        // end of this block.
        const QSignalBlocker quiet(ui_->TaskList);
        ui_->TaskList->clear();
        ui_->TaskList->addItems(items);
        for (int i = 0; i < ui_->TaskList->count(); ++i)
            ui_->TaskList->item(i)->setSizeHint(QSize(0, 16));
    }
    // No item is selected now, so nothing may act on one.
    ui_->EditTaskBtn->setEnabled(false);
    ui_->CutTaskBtn->setEnabled(false);
}

int TVodirazuForm::SelectedTask() const {
    const QList<QListWidgetItem*> selected = ui_->TaskList->selectedItems();
    if (selected.isEmpty()) return -1;
    const int row = ui_->TaskList->row(selected.first());
    // The table may have become shorter since the list was built: with 2 tasks, row 2 gives -1.
    return row < static_cast<int>(Dovaziva::Tasks.size()) ? row : -1;
}

void TVodirazuForm::TaskListClick() {
    // An empty selection leaves the buttons as they are. RefreshTaskList switches them off, and
    // the edit and cut handlers ask SelectedTask again before they act.
    if (SelectedTask() < 0) return;
    ui_->CutTaskBtn->setEnabled(true);
    ui_->EditTaskBtn->setEnabled(true);
}

void TVodirazuForm::AddTaskBtnClick() { AddTask->ShowWindow(); }

void TVodirazuForm::EditTaskBtnClick() {
    if (SelectedTask() < 0) return;
    EditTask->ShowWindow();
    // Stays off until an item is clicked or the selection changes; a click on the row already
    // selected is enough.
    ui_->EditTaskBtn->setEnabled(false);
}

void TVodirazuForm::CutTaskBtnClick() {
    // Read before the cut, because RefreshTaskList clears the selection it comes from.
    const int selected = SelectedTask();
    if (selected < 0) return;
    Dovaziva::CutTask(static_cast<std::size_t>(selected));
    RefreshTaskList();
    ui_->CutTaskBtn->setEnabled(false);
    SaveTasks();
}

void TVodirazuForm::BindHistoryKeys() {
    const auto bind = [this](const QKeySequence& keys, void (TVodirazuForm::*handler)()) {
        // The form owns the shortcuts. Bind them once only: for the same keys bound twice in one
        // window Qt reports an ambiguity and does not emit activated.
        auto* shortcut = new QShortcut(keys, this);
        Platform::Connect(shortcut, &QShortcut::activated, this, handler);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), &TVodirazuForm::UndoTaskChange);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TVodirazuForm::RedoTaskChange);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), &TVodirazuForm::RedoTaskChange);
}

void TVodirazuForm::UndoTaskChange() {
    // On false, neither the list nor the file is touched. Otherwise the table is saved at once, so
    // the file follows each step back.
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
