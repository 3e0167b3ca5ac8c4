#pragma once
// The red warning window of a due task, shown modally by the due check.
#include <QLabel>
#include <memory>

#include "platform/Form.h"

class QMouseEvent;

namespace Dovaziva {
class TTask;
}

namespace Ui {
class TWarningForm;
}

// A label that acts as a button: Clicked when pressed and released on it.
class TClickLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TClickLabel(QWidget* parent = nullptr);

  signals:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TWarningForm : public TForm {
    Q_OBJECT
  public:
    TWarningForm();
    ~TWarningForm() override;

    // Shows the task's date and text and waits until the learner has closed the window.
    void Announce(const Dovaziva::TTask& task);

    void CloseBtnClick();

  private:
    std::unique_ptr<Ui::TWarningForm> ui_;
};

extern TWarningForm* WarningForm;
