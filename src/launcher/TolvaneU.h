#pragma once
// The launcher: the program's main window, from which the tools open.
#include "platform/Form.h"

class TTolvane : public TForm {
    Q_OBJECT
public:
    TTolvane();
    ~TTolvane() override;
};

extern TTolvane* Tolvane;
