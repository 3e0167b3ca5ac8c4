/*
 * Carries one byte between "setup.ini", the static LaunchChoice and the radio buttons. The
 * launcher loads it first and then acts on it once per run through LaunchOnStart; not yet loaded,
 * the choice would be 0 and open the vocabulary. In the window a click changes LaunchChoice at
 * once, while the file changes only on OK.
 */
#include "launcher/tolvane_setup.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "notebook/notebook.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "ui_tolvane_setup.h"
#include "vocabulary/VocabularyU.h"

TTolvaneSetup* TolvaneSetup = nullptr;
std::uint8_t TTolvaneSetup::LaunchChoice = 0;
bool TTolvaneSetup::Launched = false;

namespace {
const char* const kSetupFile = "setup.ini";
}

TTolvaneSetup::TTolvaneSetup() : ui_(std::make_unique<Ui::TTolvaneSetup>()) {
    ui_->setupUi(this);
    items_ = new QButtonGroup(this);
    QRadioButton* const inOrder[] = {ui_->VocabularyItem, ui_->TasksItem, ui_->NotebookItem,
                                     ui_->NoneItem};
    // A button's id is its position and also the byte stored, so another order here would change
    // the meaning of files already saved.
    for (int position = 0; position < 4; ++position) items_->addButton(inOrder[position], position);
    Platform::Connect(items_, &QButtonGroup::idClicked, this,
                      [this](int id) { LaunchCheckClick(id); });
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TTolvaneSetup::OKBtnClick);

    CenterOnScreen();
}

TTolvaneSetup::~TTolvaneSetup() = default;

void TTolvaneSetup::LoadLaunchSettings() {
    std::string bytes;
    // On failure LaunchChoice keeps its value, 0 at start. The byte counts as a number, not as a
    // digit: a file holding the character "1" gives 49, which opens nothing.
    if (!Platform::ReadWholeFile(kSetupFile, bytes) || bytes.empty()) {
        Platform::ShowMessage("Setup file not found");
        return;
    }
    LaunchChoice = static_cast<std::uint8_t>(bytes[0]);
}

void TTolvaneSetup::SaveLaunchSettings() {
    if (!Platform::ReplaceFile(kSetupFile, std::string(1, static_cast<char>(LaunchChoice))))
        Platform::ShowMessage("can't write on hdd!");
}

void TTolvaneSetup::LaunchOnStart() {
    if (Launched) return;
    // Set first: showing a tool activates windows again, and the choice is carried out once.
    Launched = true;
    switch (LaunchChoice) {
        case 0:
            VocabularyForm->ShowWindow();
            break;
        case 1:
            VodirazuForm->ShowWindow();
            break;
        case 2:
            NotebookForm->ShowWindow();
            break;
        default:
            break;
    }
}

void TTolvaneSetup::FormShow() {
    if (QAbstractButton* item = items_->button(LaunchChoice)) {
        item->setChecked(true);
    } else {
        // A stored value with no item: show none chosen.
        items_->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted around this loop.
        for (QAbstractButton* b : items_->buttons()) b->setChecked(false);
        items_->setExclusive(true);
    }
}

void TTolvaneSetup::LaunchCheckClick(int position) {
    LaunchChoice = static_cast<std::uint8_t>(position);
}

void TTolvaneSetup::OKBtnClick() {
    SaveLaunchSettings();
    CloseWindow();
}
