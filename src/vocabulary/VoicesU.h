#pragma once
// The "Voices" window, from the vocabulary setup's context menu: how each language of the set
// is spoken (speech locale, voice, rate), tried with "Try" and kept in voices.ini on "OK".
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Form.h"
#include "teacher/Voices.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
namespace Ui {
class TVoicesForm;
}

class TVoicesForm : public TForm {
    Q_OBJECT
  public:
    TVoicesForm();
    ~TVoicesForm() override;

    void LanguageListChange();
    void LocaleBoxChange();
    void VoiceBoxChange();
    void RateSliderChange();
    void TryBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

  protected:
    void FormShow() override;

  private:
    struct TLanguage {
        std::uint8_t Id = 0;
        QString Name;
        Voices::TVoice Voice;
    };
    // The language chosen in the list; nothing when the set holds none.
    TLanguage* Chosen();
    void FillLocaleBox();
    void FillVoiceBox(const Voices::TVoice& voice);
    void ShowChoice();
    // The text "Try" speaks: the first word of the table in that language, else the
    // language's own name.
    QString SampleOf(const TLanguage& language) const;

    std::unique_ptr<Ui::TVoicesForm> ui_;
    // The choices as the learner changes them; kept only on "OK".
    std::vector<TLanguage> languages_;
    bool showing_ = false;
};

extern TVoicesForm* VoicesForm;
