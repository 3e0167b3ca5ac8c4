#include "tasks/AddNewTaskU.h"

TAddTask* AddTask = nullptr;

TAddTask::TAddTask() {
    setObjectName(QStringLiteral("AddTask"));
    setWindowTitle(QStringLiteral("Add Task"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetClientSize(275, 106, true);
    CenterOnScreen();
}

TAddTask::~TAddTask() = default;
