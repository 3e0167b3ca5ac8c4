#include "launcher/TolvaneU.h"

TTolvane* Tolvane = nullptr;

TTolvane::TTolvane() {
    setObjectName(QStringLiteral("Tolvane"));
    setWindowTitle(QStringLiteral("Tolvane"));
}

TTolvane::~TTolvane() = default;
