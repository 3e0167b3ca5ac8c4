#pragma once
// The launcher: the program's main window, from which the tools open. The program runs while
// it is open.
#include <memory>

#include "platform/Form.h"

class QFrame;
class QToolButton;
namespace Ui {
class TTolvane;
}

class TTolvane : public TForm {
    Q_OBJECT
  public:
    TTolvane();
    ~TTolvane() override;

    void DictionaryClick();
    void DovazivaClick();
    void NoteBookClick();
    void SetupBtnClick();
    void FastExitClick();

  protected:
    void FormCreate();
    void FormShow() override;
    void FormActivate() override;
    // The program ends only when every tool has kept the learner's work.
    bool FormCloseQuery() override;
    void FormClose() override;

  private:
    void PaintPanelOverGreen();
    void SetUpButtons();

    std::unique_ptr<Ui::TTolvane> ui_;
};

extern TTolvane* Tolvane;
