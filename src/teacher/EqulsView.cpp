#include "teacher/EqulsView.h"

TEqulsListForm* EqulsListForm = nullptr;

TEqulsListForm::TEqulsListForm() {
    setObjectName(QStringLiteral("EqulsListForm"));
    setWindowTitle(QStringLiteral("Next equivalents..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetClientSize(378, 233, false);
    CenterOnScreen();
}

TEqulsListForm::~TEqulsListForm() = default;
