#pragma once
// The notebook window.
#include "platform/Form.h"

class TNotebookForm : public TForm {
    Q_OBJECT
public:
    TNotebookForm();
    ~TNotebookForm() override;
};

extern TNotebookForm* NotebookForm;
