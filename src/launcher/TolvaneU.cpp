#include "launcher/TolvaneU.h"

#include <QApplication>
#include <QFrame>
#include <QToolButton>
#include <QToolTip>

#include "engine/VocEngine.h"
#include "launcher/LauncherPictures.h"
#include "launcher/Program.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "vocabulary/VocabularyU.h"

TTolvane* Tolvane = nullptr;

TTolvane::TTolvane() : TForm(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tolvane"));
    setWindowTitle(QStringLiteral("Tolvane"));
    SetClientSize(296, 61, true);
    setAutoFillBackground(true);
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor(0, 64, 0));
    setPalette(green);

    KindPanel = new QFrame(this);
    KindPanel->setObjectName(QStringLiteral("KindPanel"));
    KindPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    KindPanel->setGeometry(0, 0, 296, 61);
    // The panel covers the green window with the standard face colour; the colour is set
    // explicitly, since a palette equal to the application's would inherit the green.
    KindPanel->setAutoFillBackground(true);
    QPalette face = KindPanel->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        face.setColor(role, QApplication::palette().color(role));
    KindPanel->setPalette(face);

    Dictionary = AddSpeedButton("Dictionary", 2, LauncherPictures::Book(), "Dynamic Vocabulary",
                                &TTolvane::DictionaryClick);
    Dovaziva = AddSpeedButton("Dovaziva", 60, LauncherPictures::Calendar(), "Zuzuvavu",
                              &TTolvane::DovazivaClick);
    NoteBook = AddSpeedButton("NoteBook", 118, LauncherPictures::Notepad(), "Note Book",
                              &TTolvane::NoteBookClick);
    SeparatorBevel = new QFrame(KindPanel);
    SeparatorBevel->setObjectName(QStringLiteral("SeparatorBevel"));
    SeparatorBevel->setFrameStyle(QFrame::VLine | QFrame::Raised);
    SeparatorBevel->setGeometry(176, 2, 2, 57);
    SetupBtn = AddSpeedButton("SetupBtn", 179, LauncherPictures::Gears(), "Setup",
                              &TTolvane::SetupBtnClick);
    FastExit = AddSpeedButton("FastExit", 237, LauncherPictures::Door(), "Fast Exit",
                              &TTolvane::FastExitClick);

    CenterOnScreen();
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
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

QToolButton* TTolvane::AddSpeedButton(const char* name, int left, const QIcon& picture,
                                      const char* hint, void (TTolvane::*handler)()) {
    auto* button = new QToolButton(KindPanel);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 2, 57, 57);
    button->setIcon(picture);
    button->setIconSize(QSize(48, 48));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QString::fromLatin1(hint));
    connect(button, &QToolButton::clicked, this,
            Platform::Guarded([this, handler] { (this->*handler)(); }));
    return button;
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

void TTolvane::FormActivate() { TTolvaneSetup::LaunchOnStart(); }

void TTolvane::FormClose() { Program::Quit(); }

void TTolvane::DictionaryClick() { VocabularyForm->ShowWindow(); }

void TTolvane::DovazivaClick() { VodirazuForm->ShowWindow(); }

void TTolvane::NoteBookClick() { NotebookForm->ShowWindow(); }

void TTolvane::SetupBtnClick() { TolvaneSetup->ShowModal(); }

void TTolvane::FastExitClick() { CloseWindow(); }
