#pragma once
// The vocabulary setup dialog.
#include <cstdint>

#include "platform/Form.h"

class TSetupForm : public TForm {
    Q_OBJECT
public:
    TSetupForm();
    ~TSetupForm() override;

    // Chooses the item of "On Start Show" (0 "Teacher", 1 "My Vocabulary").
    void SetOnLauchShow(std::uint8_t page);
};

extern TSetupForm* SetupForm;
