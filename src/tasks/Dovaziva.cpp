#include "tasks/Dovaziva.h"

TVodirazuForm* VodirazuForm = nullptr;

TVodirazuForm::TVodirazuForm() {
    setObjectName(QStringLiteral("VodirazuForm"));
    setWindowTitle(QStringLiteral("Zuzuvavu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetClientSize(387, 202, true);
    CenterOnScreen();
}

TVodirazuForm::~TVodirazuForm() = default;

void TVodirazuForm::CheckDueTasks() {}
