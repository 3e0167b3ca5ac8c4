/*
 * Edits a working copy of each language's speech choice and hands the copies to Voices only on OK.
 * FormShow builds languages_ and fills the list in the same order, so Chosen() can turn the
 * current row straight into the entry being edited. Data then runs two ways: the change handlers
 * store a control's value in that entry, and ShowChoice puts an entry into the controls.
 * ShowChoice and the fill methods block the controls' signals, so that showing an entry is not
 * taken for an edit of it.
 */
#include "vocabulary/VoicesU.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <map>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "platform/Speech.h"
#include "ui_VoicesU.h"
#include "vocabulary/Collation.h"

TVoicesForm* VoicesForm = nullptr;

using Platform::ToQt;

namespace {

// A locale as the learner picks it: "German (Germany)".
QString LocaleCaption(const QLocale& locale) {
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (") +
           QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
}

}  // namespace

TVoicesForm::TVoicesForm() : ui_(std::make_unique<Ui::TVoicesForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The controls exist only after setupUi, so every connection has to follow it.
    ui_->setupUi(this);
    Platform::Connect(ui_->LanguageList, &QListWidget::currentRowChanged, this,
                      &TVoicesForm::LanguageListChange);
    Platform::Connect(ui_->LocaleBox, &QComboBox::currentIndexChanged, this,
                      &TVoicesForm::LocaleBoxChange);
    Platform::Connect(ui_->VoiceBox, &QComboBox::currentIndexChanged, this,
                      &TVoicesForm::VoiceBoxChange);
    Platform::Connect(ui_->RateSlider, &QSlider::valueChanged, this,
                      &TVoicesForm::RateSliderChange);
    Platform::Connect(ui_->TryBtn, &QPushButton::clicked, this, &TVoicesForm::TryBtnClick);
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TVoicesForm::OKBtnClick);
    Platform::Connect(ui_->CancelBtn, &QPushButton::clicked, this, &TVoicesForm::CancelBtnClick);
    CenterOnScreen();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui::TVoicesForm to
// delete it.
TVoicesForm::~TVoicesForm() = default;

void TVoicesForm::FormShow() {
    using VocEngine::LangSet;
    // The languages as the setup dialog lists them: every slot with a name and an id.
    languages_.clear();
    Voices::ReloadIfChanged();
    std::vector<std::pair<std::string, int>> names;
    // Slots count from 1, and the last one is included.
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot)
        if (!LangSet.Name(slot).empty() && LangSet.Id(slot) != 0)
            names.emplace_back(LangSet.Name(slot), slot);
    // Stable, so that names which compare equal keep the order of their slots.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return Collation::Less(a.first, b.first);
    });
    for (const auto& [name, slot] : names) {
        const QString shown = ToQt(name);
        const std::uint8_t id = LangSet.Id(slot);
        languages_.push_back({id, shown, Voices::VoiceOf(id, shown)});
    }
    showing_ = true;
    // Needs languages_ filled already, because the locales chosen there are added to the box.
    FillLocaleBox();
    {
        // Without the block, filling the list and choosing its row would run ShowChoice on a
        // half-filled list; it is called once below instead.
        const QSignalBlocker quiet(ui_->LanguageList);
        ui_->LanguageList->clear();
        for (const TLanguage& language : languages_) ui_->LanguageList->addItem(language.Name);
        ui_->LanguageList->setCurrentRow(languages_.empty() ? -1 : 0);
    }
    ShowChoice();
    showing_ = false;
}

void TVoicesForm::FillLocaleBox() {
    // The locales the service has voices for; all that Qt knows when there is no service, so
    // that the choice can be made before it is installed.
    QList<QLocale> locales = Platform::speech().Locales();
    if (locales.isEmpty())
        locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                           QLocale::AnyTerritory);
    std::map<QString, QString> byCaption;  // sorted as the learner reads them
    // The key holds caption and name, such as "German (Germany) – de_DE". Locales that give the
    // same key make one entry, since emplace keeps the first.
    for (const QLocale& locale : locales)
        if (locale.language() != QLocale::C)
            byCaption.emplace(LocaleCaption(locale) + QStringLiteral(" \u2013 ") + locale.name(),
                              locale.name());
    // A chosen locale the service lacks stays on the list.
    for (const TLanguage& language : languages_) {
        const QString& name = language.Voice.Locale;
        if (name.isEmpty()) continue;
        // The map is ordered by caption, so a locale's name can be found only by going through the
        // values.
        const bool listed = std::any_of(byCaption.begin(), byCaption.end(),
                                        [&name](const auto& item) { return item.second == name; });
        if (!listed)
            byCaption.emplace(LocaleCaption(QLocale(name)) + QStringLiteral(" \u2013 ") + name,
                              name);
    }
    // On a later showing the list still has its old row here. The first item added becomes the
    // current one, and LocaleBoxChange would then store its empty locale in that row's language.
    const QSignalBlocker quiet(ui_->LocaleBox);
    ui_->LocaleBox->clear();
    ui_->LocaleBox->addItem(QStringLiteral("(not spoken)"), QString());
    for (const auto& [caption, name] : byCaption) ui_->LocaleBox->addItem(caption, name);
    // The list that drops down shows each name whole, however narrow the box.
    ui_->LocaleBox->view()->setMinimumWidth(ui_->LocaleBox->view()->sizeHintForColumn(0) + 24);
}

// Row 0 carries an empty name and stands for no particular voice. The service is asked for voices
// only when there is a locale.
void TVoicesForm::FillVoiceBox(const Voices::TVoice& voice) {
    const QSignalBlocker quiet(ui_->VoiceBox);
    ui_->VoiceBox->clear();
    ui_->VoiceBox->addItem(QStringLiteral("(the usual voice)"), QString());
    if (!voice.Locale.isEmpty())
        for (const QString& name : Platform::speech().Voices(QLocale(voice.Locale)))
            ui_->VoiceBox->addItem(name, name);
    // A chosen voice that the service does not report is added by name, so that showing the
    // language does not lose it.
    if (!voice.Voice.isEmpty() && ui_->VoiceBox->findData(voice.Voice) < 0)
        ui_->VoiceBox->addItem(voice.Voice, voice.Voice);
    // findData gives -1 for a name not in the box, and max turns that into row 0.
    ui_->VoiceBox->setCurrentIndex(std::max(0, ui_->VoiceBox->findData(voice.Voice)));
    ui_->VoiceBox->setEnabled(!voice.Locale.isEmpty());
}

// The pointer leads into languages_ and holds only until FormShow refills it. With three languages
// rows 0 to 2 are valid; -1, which the list gives for no row, and 3 both yield null.
TVoicesForm::TLanguage* TVoicesForm::Chosen() {
    const int row = ui_->LanguageList->currentRow();
    if (row < 0 || row >= static_cast<int>(languages_.size())) return nullptr;
    return &languages_[static_cast<std::size_t>(row)];
}

void TVoicesForm::ShowChoice() {
    const TLanguage* language = Chosen();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui_->LocaleBox, ui_->RateSlider, ui_->TryBtn})
        control->setEnabled(language != nullptr);
    // With no language chosen, the controls show a default TVoice.
    const Voices::TVoice voice = language ? language->Voice : Voices::TVoice{};
    {
        // Unblocked, moving to a language with another locale would run LocaleBoxChange, which
        // clears that language's chosen voice.
        const QSignalBlocker quiet(ui_->LocaleBox);
        ui_->LocaleBox->setCurrentIndex(std::max(0, ui_->LocaleBox->findData(voice.Locale)));
    }
    FillVoiceBox(voice);
    {
        const QSignalBlocker quiet(ui_->RateSlider);
        ui_->RateSlider->setValue(voice.Rate);
    }
    // RateSliderChange, which otherwise writes this label, did not run while the slider was
    // blocked.
    ui_->RateValueLab->setText(QString::number(voice.Rate));
    // Narrows what the loop above set: trying a voice needs a locale as well as a language.
    ui_->TryBtn->setEnabled(language && !voice.Locale.isEmpty());
}

void TVoicesForm::LanguageListChange() { ShowChoice(); }

void TVoicesForm::LocaleBoxChange() {
    TLanguage* language = Chosen();
    if (!language) return;
    language->Voice.Locale = ui_->LocaleBox->currentData().toString();
    // Another locale's voices are others: its usual one until the learner picks.
    language->Voice.Voice.clear();
    // Comes after both changes, as it reads them back to refill the voice box and to set whether
    // "Try" is enabled.
    ShowChoice();
}

// The first row's empty data stores "no particular voice". No other control depends on the voice,
// so nothing is shown again.
void TVoicesForm::VoiceBoxChange() {
    if (TLanguage* language = Chosen())
        language->Voice.Voice = ui_->VoiceBox->currentData().toString();
}

void TVoicesForm::RateSliderChange() {
    ui_->RateValueLab->setText(QString::number(ui_->RateSlider->value()));
    if (TLanguage* language = Chosen()) language->Voice.Rate = ui_->RateSlider->value();
}

QString TVoicesForm::SampleOf(const TLanguage& language) const {
    // Goes through the table in its own order and skips words with the hidden score and empty
    // ones.
    for (const VocEngine::TVocWord& word : VocEngine::Vocabulary)
        if (word.Lang == language.Id && word.Score != VocEngine::HiddenScore && !word.Word.empty())
            return ToQt(word.Word.str(), Platform::TextKind::VocabularyText);
    return QLocale(language.Voice.Locale).nativeLanguageName();
}

// Speaks with the entry as it stands in the window, so a choice can be heard before OK.
void TVoicesForm::TryBtnClick() {
    if (const TLanguage* language = Chosen())
        Voices::SpeakText(SampleOf(*language), language->Voice, language->Name);
}

void TVoicesForm::OKBtnClick() {
    // What another copy of Tolvane or a sync tool wrote meanwhile stays for its languages.
    Voices::ReloadIfChanged();
    // Every listed language is passed on, changed or not, and a single save follows the loop.
    for (const TLanguage& language : languages_)
        Voices::KeepVoice(language.Id, language.Name, language.Voice);
    Voices::SaveVoices();
    CloseWindow();
}

// The edits stay behind in languages_, which FormShow clears and reads anew at the next showing.
void TVoicesForm::CancelBtnClick() { CloseWindow(); }
