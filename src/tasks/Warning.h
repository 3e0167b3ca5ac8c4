#pragma once
// The red warning window of a due task, shown modally by the due check.
#include <string>

#include "platform/Form.h"

class QLabel;

class TWarningForm : public TForm {
    Q_OBJECT
  public:
    TWarningForm();
    ~TWarningForm() override;

    QLabel* Label1 = nullptr;
    QLabel* wDateLabel = nullptr;
    QLabel* wTaskLabel = nullptr;
    QLabel* CloseBtn = nullptr;  // a label that acts as a button

    // The task's text in wTaskLabel, narrowed when it would not fit the window.
    void SetTaskText(const std::string& text);

    void CloseBtnClick();

  protected:
};

extern TWarningForm* WarningForm;
