#pragma once
// The vocabulary window: the Teacher page and the browsing of the word table.
#include <cstdint>

#include "platform/Form.h"

class TVocabularyForm : public TForm {
    Q_OBJECT
public:
    TVocabularyForm();
    ~TVocabularyForm() override;

    // Offered to the dialogs.
    void RefreshWordPanels();
    void FillLanguageBoxes();
    std::uint8_t Lang1Id = 0;
    std::uint8_t Lang2Id = 0;
};

extern TVocabularyForm* VocabularyForm;
