#pragma once
// The equivalents window shown after each answer: the asked word, every accepted answer with
// its note, the verdict, and the offer to hide the word for good.
#include <string>
#include <vector>

#include "platform/Form.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace Teacher {
struct TCheck;
}

class TEqulsListForm : public TForm {
    Q_OBJECT
  public:
    TEqulsListForm();
    ~TEqulsListForm() override;

    // The lines of the accepted answers, «text (note)».
    void SetEqulsLines(const std::vector<std::string>& lines);
    // Fills the window from a check and shows it modally until the learner closes it.
    void ShowCheck(const Teacher::TCheck& check);

    void OKBtnClick();

    QLabel* AskedWordLabel;
    QLabel* ResultLabel;
    QListWidget* EqulsList;
    QPushButton* OKBtn;
    QCheckBox* HideCheck;

  protected:
    void FormShow() override;
};

extern TEqulsListForm* EqulsListForm;
