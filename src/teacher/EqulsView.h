#pragma once
// The equivalents window shown after each answer: the asked word, every accepted answer with
// its note, the verdict, and the offer to hide the word for good.
#include <memory>
#include <string>
#include <vector>

#include "platform/Form.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace Teacher {
struct TCheck;
struct TClosestAnswer;
}  // namespace Teacher
namespace Ui {
class TEqulsListForm;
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

  protected:
    void FormShow() override;

  private:
    void SetDesignFonts();
    void ShowClosest(const Teacher::TClosestAnswer* closest);

    // The window's height before it grew to show the closest answer; 0 while not grown.
    int heightBeforeClosest_ = 0;

    std::unique_ptr<Ui::TEqulsListForm> ui_;
};

extern TEqulsListForm* EqulsListForm;
