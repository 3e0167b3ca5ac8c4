#pragma once
// The task list window "Zuzuvavu".
#include "platform/Form.h"

class TVodirazuForm : public TForm {
    Q_OBJECT
public:
    TVodirazuForm();
    ~TVodirazuForm() override;

    // The due-task check; uses none of the window's controls.
    void CheckDueTasks();
};

extern TVodirazuForm* VodirazuForm;
