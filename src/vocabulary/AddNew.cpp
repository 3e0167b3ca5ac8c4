#include "vocabulary/AddNew.h"

TAddNew_Form* AddNew_Form = nullptr;

TAddNew_Form::TAddNew_Form() {
    setObjectName(QStringLiteral("AddNew_Form"));
    setWindowTitle(QStringLiteral("Add New..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetClientSize(223, 209, true);
    CenterOnScreen();
}

TAddNew_Form::~TAddNew_Form() = default;

void TAddNew_Form::FillLanguageBoxes() {}
