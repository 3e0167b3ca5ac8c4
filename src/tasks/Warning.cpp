#include "tasks/Warning.h"

TWarningForm* WarningForm = nullptr;

TWarningForm::TWarningForm() {
    setObjectName(QStringLiteral("WarningForm"));
    setWindowTitle(QStringLiteral("WarningForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetClientSize(533, 243, true);
    move(278, 233);
}

TWarningForm::~TWarningForm() = default;
