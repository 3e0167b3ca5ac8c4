#pragma once
// The word modification dialog.
#include "platform/Form.h"

class QComboBox;
class QLineEdit;

class TModifyForm : public TForm {
    Q_OBJECT
public:
    TModifyForm();
    ~TModifyForm() override;

    // Filled by the vocabulary window before it shows the dialog.
    QLineEdit* IncludedWord = nullptr;
    QLineEdit* IncludedPron = nullptr;
    QComboBox* MLangBox = nullptr;
};

extern TModifyForm* ModifyForm;
