#include "launcher/TolvaneU.h"

#include <QApplication>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "engine/VocEngine.h"
#include "launcher/LauncherPictures.h"
#include "launcher/Program.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "ui_TolvaneU.h"
#include "vocabulary/VocabularyU.h"

TTolvane* Tolvane = nullptr;

TTolvane::TTolvane()
    : TForm(nullptr, Qt::Window | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TTolvane>()) {
    ui_->setupUi(this);
    PaintPanelOverGreen();
    SetUpButtons();
    CenterOnScreen();
    OnWindowKey(Qt::Key_F5, [this] { DictionaryClick(); });
    OnWindowKey(Qt::Key_F6, [this] { DovazivaClick(); });
    OnWindowKey(Qt::Key_F7, [this] { NoteBookClick(); });
    OnWindowKey(Qt::Key_F8, [this] { SetupBtnClick(); });
    FormCreate();
}

TTolvane::~TTolvane() {
    // FormDestroy: the settings are written once more, after the vocabulary window's write.
    Platform::Guarded([] { VocEngine::SaveVocIni(); })();
}

void TTolvane::PaintPanelOverGreen() {
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor(0, 64, 0));
    setPalette(green);
    // The panel covers the green window with the standard face colour; the colour is set
    // explicitly, since a palette equal to the application's would inherit the green.
    QPalette face = ui_->KindPanel->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        face.setColor(role, QApplication::palette().color(role));
    ui_->KindPanel->setPalette(face);
}

// The pictures are drawn at run time, for any screen scale.
void TTolvane::SetUpButtons() {
    const struct {
        QToolButton* button;
        QIcon picture;
        void (TTolvane::*handler)();
    } buttons[] = {
        {ui_->Dictionary, LauncherPictures::Book(), &TTolvane::DictionaryClick},
        {ui_->Dovaziva, LauncherPictures::Calendar(), &TTolvane::DovazivaClick},
        {ui_->NoteBook, LauncherPictures::Notepad(), &TTolvane::NoteBookClick},
        {ui_->SetupBtn, LauncherPictures::Gears(), &TTolvane::SetupBtnClick},
        {ui_->FastExit, LauncherPictures::Door(), &TTolvane::FastExitClick},
    };
    for (const auto& [button, picture, handler] : buttons) {
        button->setIcon(picture);
        // The buttons show only a picture: a screen reader names each by its hint.
        button->setAccessibleName(button->toolTip());
        Platform::Connect(button, &QToolButton::clicked, this, handler);
    }
}

void TTolvane::FormCreate() {
    // Every hint of the program has a green background.
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, QColor(0, 128, 0));
    hints.setColor(QPalette::ToolTipText, Qt::white);
    QToolTip::setPalette(hints);
    VocEngine::LoadVocIni();
    VocEngine::LoadVocabulary();
    TTolvaneSetup::LoadLaunchSettings();
}

void TTolvane::FormShow() { VodirazuForm->CheckDueTasks(); }

void TTolvane::FormActivate() {
    TTolvaneSetup::LaunchOnStart();
    Program::OpenGivenFile();
    // Once the tool chosen for the start is open, so that no window comes up over it later.
    QTimer::singleShot(0, this, Platform::Guarded([] { Program::OfferWelcome(); }));
}

bool TTolvane::FormCloseQuery() { return Program::CloseTools(); }

void TTolvane::FormClose() { Program::Quit(); }

void TTolvane::DictionaryClick() { VocabularyForm->ShowWindow(); }

void TTolvane::DovazivaClick() { VodirazuForm->ShowWindow(); }

void TTolvane::NoteBookClick() { NotebookForm->ShowWindow(); }

void TTolvane::SetupBtnClick() { TolvaneSetup->ShowModal(); }

void TTolvane::FastExitClick() { CloseWindow(); }
