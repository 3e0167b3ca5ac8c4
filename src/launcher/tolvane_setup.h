#pragma once
// The launcher setup window.
#include "platform/Form.h"

class TTolvaneSetup : public TForm {
    Q_OBJECT
public:
    TTolvaneSetup();
    ~TTolvaneSetup() override;
};

extern TTolvaneSetup* TolvaneSetup;
