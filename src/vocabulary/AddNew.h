#pragma once
// The word entry dialog.
#include "platform/Form.h"

class TAddNew_Form : public TForm {
    Q_OBJECT
public:
    TAddNew_Form();
    ~TAddNew_Form() override;
};

extern TAddNew_Form* AddNew_Form;
