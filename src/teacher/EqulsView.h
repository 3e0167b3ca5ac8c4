#pragma once
// The equivalents window shown after each answer.
#include "platform/Form.h"

class TEqulsListForm : public TForm {
    Q_OBJECT
public:
    TEqulsListForm();
    ~TEqulsListForm() override;
};

extern TEqulsListForm* EqulsListForm;
