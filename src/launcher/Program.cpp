#include "launcher/Program.h"

#include <QApplication>
#include <QTimer>

#include "engine/VocEngine.h"
#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/QtDialogs.h"
#include "platform/Random.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/Warning.h"
#include "teacher/EqulsView.h"
#include "teacher/Teacher.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/VocabularyU.h"

namespace Program {
namespace {
bool quitRequested = false;
}

void StartUnits() {
    VocEngine::ClearVocabulary();
    Teacher::ClearTeacher();
    Platform::SeedRandomFromTime();
    quitRequested = false;
}

void CreateWindows() {
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvane!"));
    Tolvane = new TTolvane();
    VocabularyForm = new TVocabularyForm();
    VodirazuForm = new TVodirazuForm();
    AddTask = new TAddTask();
    EditTask = new TEditTask();
    SetupForm = new TSetupForm();
    AddNew_Form = new TAddNew_Form();
    ModifyForm = new TModifyForm();
    WarningForm = new TWarningForm();
    TolvaneSetup = new TTolvaneSetup();
    NotebookForm = new TNotebookForm();
    EqulsListForm = new TEqulsListForm();
}

void ShowMainWindow() { Tolvane->ShowWindow(); }

template <class T>
void Destroy(T*& window) {
    delete window;
    window = nullptr;
}

void DestroyWindows() {
    Destroy(EqulsListForm);
    Destroy(NotebookForm);
    Destroy(TolvaneSetup);
    Destroy(WarningForm);
    Destroy(ModifyForm);
    Destroy(AddNew_Form);
    Destroy(SetupForm);
    Destroy(EditTask);
    Destroy(AddTask);
    Destroy(VodirazuForm);
    Destroy(VocabularyForm);
    Destroy(Tolvane);
}

void Quit() {
    quitRequested = true;
    QCoreApplication::quit();
}

bool QuitRequested() { return quitRequested; }

int Run(int argc, char** argv) {
    StartUnits();
    QApplication app(argc, argv);
    Platform::QtDialogs dialogs;
    Platform::SetDialogs(&dialogs);
    CreateWindows();
    // The event loop shows the main window once it runs.
    QTimer::singleShot(0, [] { ShowMainWindow(); });
    const int code = quitRequested ? 0 : app.exec();
    DestroyWindows();
    Platform::SetDialogs(nullptr);
    return code;
}

}  // namespace Program
