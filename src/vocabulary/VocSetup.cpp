#include "vocabulary/VocSetup.h"

TSetupForm* SetupForm = nullptr;

TSetupForm::TSetupForm() {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Vocabulary Setup"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetClientSize(342, 230, true);
    CenterOnScreen();
}

TSetupForm::~TSetupForm() = default;

void TSetupForm::SetOnLauchShow(std::uint8_t) {}
