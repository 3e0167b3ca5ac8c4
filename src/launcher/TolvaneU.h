#pragma once
// The launcher: the program's main window, from which the tools open. The program runs while
// it is open.
#include "platform/Form.h"

class QFrame;
class QToolButton;

class TTolvane : public TForm {
    Q_OBJECT
  public:
    TTolvane();
    ~TTolvane() override;

    QFrame* KindPanel = nullptr;
    QToolButton* Dictionary = nullptr;
    QToolButton* Dovaziva = nullptr;
    QToolButton* NoteBook = nullptr;
    QFrame* SeparatorBevel = nullptr;
    QToolButton* SetupBtn = nullptr;
    QToolButton* FastExit = nullptr;

    void DictionaryClick();
    void DovazivaClick();
    void NoteBookClick();
    void SetupBtnClick();
    void FastExitClick();

  protected:
    void FormCreate();
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

  private:
    QToolButton* AddSpeedButton(const char* name, int left, const QIcon& picture, const char* hint,
                                void (TTolvane::*handler)());
};

extern TTolvane* Tolvane;
