#include "launcher/tolvane_setup.h"

TTolvaneSetup* TolvaneSetup = nullptr;

TTolvaneSetup::TTolvaneSetup() {
    setObjectName(QStringLiteral("TolvaneSetup"));
    setWindowTitle(QStringLiteral("Tolvane Setup"));
    SetClientSize(195, 190, false);
    CenterOnScreen();
}

TTolvaneSetup::~TTolvaneSetup() = default;
