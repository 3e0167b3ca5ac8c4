#pragma once
// The red warning window of a due task.
#include "platform/Form.h"

class TWarningForm : public TForm {
    Q_OBJECT
public:
    TWarningForm();
    ~TWarningForm() override;
};

extern TWarningForm* WarningForm;
