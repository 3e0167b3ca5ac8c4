#include "vocabulary/VocabularyU.h"

TVocabularyForm* VocabularyForm = nullptr;

TVocabularyForm::TVocabularyForm() {
    setObjectName(QStringLiteral("VocabularyForm"));
    setWindowTitle(QStringLiteral("Dynamic Vocabulary"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetClientSize(468, 396, true);
    CenterOnScreen();
}

TVocabularyForm::~TVocabularyForm() = default;

void TVocabularyForm::RefreshWordPanels() {}

void TVocabularyForm::FillLanguageBoxes() {}
