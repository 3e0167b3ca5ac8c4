#pragma once
// The word modification dialog.
#include "platform/Form.h"

class TModifyForm : public TForm {
    Q_OBJECT
public:
    TModifyForm();
    ~TModifyForm() override;
};

extern TModifyForm* ModifyForm;
