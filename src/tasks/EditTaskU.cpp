#include "tasks/EditTaskU.h"

TEditTask* EditTask = nullptr;

TEditTask::TEditTask() {
    setObjectName(QStringLiteral("EditTask"));
    setWindowTitle(QStringLiteral("Modify Task"));
}

TEditTask::~TEditTask() = default;
