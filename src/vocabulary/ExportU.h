#pragma once
// The "Export" window: the open vocabulary's words written for another program (KVTML, CSV,
// TSV, Anki's notes), every language or the ones the learner ticks, to a file the learner
// names. Long work shows its progress and can be cancelled.
#include <memory>
#include <string>
#include <vector>

#include "platform/Form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace Ui {
class TExportForm;
}

class TExportForm : public TForm {
    Q_OBJECT
  public:
    TExportForm();
    ~TExportForm() override;

    void ChosenLangsRadioClick();
    void ExportBtnClick();
    void CancelBtnClick();
    // Esc is the Cancel button: while the work runs it asks the work to stop.
    void reject() override { CancelBtnClick(); }

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    void FillLangList();
    // The code-page names of the ticked languages.
    std::vector<std::string> TickedLanguages() const;
    bool AskFileName(std::string& path) const;

    std::unique_ptr<Ui::TExportForm> ui_;
    bool busy_ = false;
    bool cancelAsked_ = false;
};

extern TExportForm* ExportForm;
