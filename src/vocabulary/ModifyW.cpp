#include "vocabulary/ModifyW.h"

TModifyForm* ModifyForm = nullptr;

TModifyForm::TModifyForm() {
    setObjectName(QStringLiteral("ModifyForm"));
    setWindowTitle(QStringLiteral("Modify existing word..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetClientSize(256, 278, true);
    CenterOnScreen();
}

TModifyForm::~TModifyForm() = default;
