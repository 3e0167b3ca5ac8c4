#pragma once
// The word entry dialog.
#include "platform/Form.h"

class QLineEdit;

class TAddNew_Form : public TForm {
    Q_OBJECT
public:
    TAddNew_Form();
    ~TAddNew_Form() override;

    // Refills both language boxes from the language set (and empties their texts).
    void FillLanguageBoxes();

    // Filled by the openers before they show the dialog.
    QLineEdit* WordStrInput = nullptr;
    QLineEdit* PronuncStr = nullptr;
};

extern TAddNew_Form* AddNew_Form;
