#pragma once
// The vocabulary setup dialog.
#include "platform/Form.h"

class TSetupForm : public TForm {
    Q_OBJECT
public:
    TSetupForm();
    ~TSetupForm() override;
};

extern TSetupForm* SetupForm;
