#pragma once
// Runs the whole program offscreen, as a learner starts it: the units' start-up steps, the
// twelve windows created in their order, the launcher shown. The working directory and the
// program's directory are fresh temporary folders; the scripted user answers every box and
// modal window. Ending the program destroys the windows as the real end does, so a test can
// compare the files they leave byte for byte.
#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <string>

#include "platform/Form.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

class QWidget;

// Finds a control of a window by its design name (its objectName); fails the test when it is
// missing. The windows keep their controls to themselves: this is how a test reaches one.
template <class T>
T* Control(const QObject* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

// Shows modal windows for real, running the scripted user's action inside the modal loop.
class ScriptedModalRunner final : public Platform::ModalRunner {
  public:
    explicit ScriptedModalRunner(ScriptedUser& user);
    ~ScriptedModalRunner() override;
    void Run(TForm* form) override;

  private:
    ScriptedUser& user_;
};

class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // Writes the files of a learner who has used the program before, so that the start shows
    // no message: voc.ini naming "words.voc" (Teacher page first, no languages chosen),
    // words.voc with no words, langset.cfg with no languages, setup.ini choosing no tool, and an
    // empty dovaziva.dat beside the program. Tests overwrite what they need afterwards.
    void WriteQuietStartFiles();

    // The messages of a first start with no files at all, in their order.
    void ExpectFirstStartMessages();

    // Starts the program; every message of the start must have been scripted before.
    void StartProgram();
    // Ends the program: the windows are destroyed in reverse order, with their writes.
    void EndProgram();
    bool Running() const { return running_; }

    // Lets queued events run (window activation, deferred showing).
    static void Pump();

    // Files in the working directory and in the program's directory.
    std::string WorkPath(const std::string& name) const { return work.PathOf(name); }
    std::string ProgramPath(const std::string& name) const;
    void PutWorkFile(const std::string& name, const std::string& bytes) const;
    void PutProgramFile(const std::string& name, const std::string& bytes) const;
    std::string WorkFile(const std::string& name) const;
    std::string ProgramFile(const std::string& name) const;

    // Sends a key to a widget (with focus given to it first), as the learner presses it.
    static void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    TempDir work;
    QTemporaryDir programDir;
    ScriptedUser user;
    ScriptedModalRunner modal{user};

  private:
    bool running_ = false;
};
