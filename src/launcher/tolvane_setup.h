#pragma once
// The launcher setting: which tool opens by itself at start, kept as one byte in "setup.ini",
// and the small window that chooses it.
#include <cstdint>
#include <memory>

#include "platform/Form.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
namespace Ui {
class TTolvaneSetup;
}

class TTolvaneSetup : public TForm {
    Q_OBJECT
  public:
    TTolvaneSetup();
    ~TTolvaneSetup() override;

    // 0 the vocabulary, 1 the task list, 2 the notebook, 3 (or any other) none.
    static std::uint8_t LaunchChoice;
    // The choice has been carried out in this run.
    static bool Launched;

    // These use none of the window's controls: the launcher calls them before it exists.
    static void LoadLaunchSettings();
    static void SaveLaunchSettings();
    static void LaunchOnStart();

    void LaunchCheckClick(int position);
    void OKBtnClick();

  protected:
    void FormShow() override;

  private:
    std::unique_ptr<Ui::TTolvaneSetup> ui_;
    // The items of LaunchCheck by their position, which is the stored choice.
    QButtonGroup* items_ = nullptr;
};

extern TTolvaneSetup* TolvaneSetup;
