#include "launcher/tolvane_setup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "notebook/notebook.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "vocabulary/VocabularyU.h"

TTolvaneSetup* TolvaneSetup = nullptr;
std::uint8_t TTolvaneSetup::LaunchChoice = 0;
bool TTolvaneSetup::Launched = false;

namespace {
const char* const kSetupFile = "setup.ini";
}

TTolvaneSetup::TTolvaneSetup() {
    setObjectName(QStringLiteral("TolvaneSetup"));
    setWindowTitle(QStringLiteral("Tolvane Setup"));
    // 195 x 190 is the outer size; the frame takes about 10 x 30 of it.
    SetClientSize(187, 163, false);

    LaunchCheck = new QGroupBox(QStringLiteral("Launch on start"), this);
    LaunchCheck->setObjectName(QStringLiteral("LaunchCheck"));
    LaunchCheck->setGeometry(0, 0, 185, 129);
    items_ = new QButtonGroup(this);
    const char* const captions[] = {"Vocabulary", "Tasks (vodirazu)", "Notebook", "none"};
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(captions[i]), LaunchCheck);
        item->setGeometry(10, 22 + i * 25, 165, 22);
        items_->addButton(item, i);
    }
    items_->button(3)->setChecked(true);
    connect(items_, &QButtonGroup::idClicked, this,
            Platform::Guarded([this](int id) { LaunchCheckClick(id); }));

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(112, 136, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, Platform::Guarded([this] { OKBtnClick(); }));

    CenterOnScreen();
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
}

TTolvaneSetup::~TTolvaneSetup() = default;

void TTolvaneSetup::LoadLaunchSettings() {
    std::string bytes;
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
