/*
 * Runs the whole program inside a test, with temporary directories, a pinned date and a scripted
 * user put in place before any window exists. A test writes its files and scripts the expected
 * boxes, calls StartProgram, and then calls EndProgram or leaves that to the destructor. Modal
 * windows pass through ScriptedModalRunner, which lets the script act from within the modal loop.
 */
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "engine/VocEngine.h"
#include "launcher/Program.h"
#include "platform/Clock.h"
#include "platform/ProgramPath.h"
#include "platform/Random.h"

ScriptedModalRunner::ScriptedModalRunner(ScriptedUser& user) : user_(user) {
    Platform::SetModalRunner(this);
}

ScriptedModalRunner::~ScriptedModalRunner() { Platform::SetModalRunner(nullptr); }

void ScriptedModalRunner::Run(TForm* form) {
    const std::string name = form->objectName().toStdString();
    // Queued before the loop starts, because RunModalLoop holds this call and the zero timer has
    // to fire inside it. With the form as context, the callback is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, form, [this, form, name] {
        user_.OnModal(form, name);
        // A window that was not scripted gets no action from OnModal, so if still visible it adds
        // a second failure here and is hidden.
        if (form->isVisible()) {
            ADD_FAILURE() << "the script left the modal window " << name << " open";
            form->hide();
        }
    });
    Platform::RunModalLoop(form);
}

ProgramFixture::ProgramFixture() {
    EXPECT_TRUE(programDir.isValid());
    Platform::SetExecutablePathForTests(ProgramPath("tolvane"));
    // A fixed day (15 December 2026) and a day-first convention keep dates repeatable.
    Platform::SetTodayForTests(Platform::DayNumber(2026, 12, 15));
    Platform::SetDateConventionForTests(Platform::DateConvention{"dd.mm.yyyy", '.'});
}

ProgramFixture::~ProgramFixture() {
    // Closing windows write their files, so they must go while the pinned path, date and
    // convention still hold.
    if (running_) EndProgram();
    Platform::SetExecutablePathForTests(std::nullopt);
    Platform::SetTodayForTests(std::nullopt);
    Platform::SetDateConventionForTests(std::nullopt);
}

std::string ProgramFixture::ProgramPath(const std::string& name) const {
    return programDir.path().toStdString() + "/" + name;
}

void ProgramFixture::PutWorkFile(const std::string& name, const std::string& bytes) const {
    TempDir::Write(WorkPath(name), bytes);
}

void ProgramFixture::PutProgramFile(const std::string& name, const std::string& bytes) const {
    TempDir::Write(ProgramPath(name), bytes);
}

std::string ProgramFixture::WorkFile(const std::string& name) const {
    return TempDir::Read(WorkPath(name));
}

std::string ProgramFixture::ProgramFile(const std::string& name) const {
    return TempDir::Read(ProgramPath(name));
}

void ProgramFixture::WriteQuietStartFiles() {
    VocEngine::TVocSettings settings;
    settings.SetVocFileName("words.voc");
    PutWorkFile("voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
    PutWorkFile("words.voc", "Vocabulary v0.1");
    VocEngine::TLangSet langs;
    langs.SetMagic();
    PutWorkFile("langset.cfg", std::string(langs.Bytes.begin(), langs.Bytes.end()));
    PutWorkFile("setup.ini", std::string(1, '\x03'));
    PutProgramFile("dovaziva.dat", "");
}

void ProgramFixture::ExpectFirstStartMessages() {
    user.ExpectInformation("voc.ini not found, I make new...")
        .ExpectInformation("Vocabulary file not exist")
        .ExpectInformation("Setup file not found")
        .ExpectInformation("soubor jazykove sady neexistuje")
        .ExpectInformation("File of \"Dovaziva\" not found!, I make new...\"dovaziva.dat\"");
}

void ProgramFixture::StartProgram() {
    Program::StartUnits();
    // Seeded before the windows are created, so that random draws from there on repeat in each
    // run.
    Platform::SeedRandom(20261215u);
    Program::CreateWindows();
    // Set before showing, since the windows already exist and EndProgram does nothing while this
    // is false.
    running_ = true;
    Program::ShowMainWindow();
    Pump();
}

void ProgramFixture::EndProgram() {
    if (!running_) return;
    // No window that the test opened on purpose may hide a box or window it did not expect.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<TForm*>(w))
            ADD_FAILURE() << "a window nobody expected is still open: "
                          << w->metaObject()->className();
    }
    Program::DestroyWindows();
    running_ = false;
}

void ProgramFixture::Pump() {
    // A handler run in one pass may queue work for a later one; three passes cover short chains
    // without waiting for an idle queue.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void ProgramFixture::PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWidget* window = widget->window()) {
        window->activateWindow();
        // Focus takes effect at once only in the active window, so activation comes before
        // setFocus.
        QApplication::setActiveWindow(window);
    }
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
}
