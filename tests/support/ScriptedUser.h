#pragma once
// The test double of the program's dialogs: every box is checked against the next expected
// one, in order, and answered from the script. An unexpected box, a box with another text, or
// an answer left unused at the end fails the test. Installs itself for its lifetime.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

class QObject;

class ScriptedUser : public Platform::Dialogs {
  public:
    ScriptedUser();
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Information box with exactly this text, answered with OK.
    ScriptedUser& ExpectInformation(const std::string& text);
    // Information box whose text begins so (the rest holds the system's reason).
    ScriptedUser& ExpectInformationStarting(const std::string& textStart);
    // The information box that says the unreadable file `name` was kept aside before a save
    // (its new name holds the time, so only the part before it is compared).
    ScriptedUser& ExpectKeptAside(const std::string& name);
    // The box of a file kept aside for its incomplete last record.
    ScriptedUser& ExpectKeptIncomplete(const std::string& name);
    // Question box whose text begins so (the rest may hold the time: check it in Log()).
    ScriptedUser& ExpectQuestionStarting(const std::string& textStart, bool yes);
    // Question box, answered Yes (true) or No (false).
    ScriptedUser& ExpectQuestion(const std::string& text, bool yes);
    // Input box; `answer` empty means Cancel. The initial text the box offers is checked too.
    ScriptedUser& ExpectInput(const std::string& caption, const std::string& prompt,
                              const std::string& initialText, std::optional<std::string> answer);
    // General error box; `textStart` must be the beginning of the text shown.
    ScriptedUser& ExpectError(const std::string& textStart);
    // Save-file dialog with this title; `answer` empty means Cancel. `filter`: the position of
    // the file type the learner chose, when the dialog offers more than one.
    ScriptedUser& ExpectSaveFile(const std::string& title, std::optional<std::string> answer,
                                 int filter = 0);
    // Open-file dialog with this title; `answer` empty means Cancel.
    ScriptedUser& ExpectOpenFile(const std::string& title, std::optional<std::string> answer);
    // A window shown modally (by its objectName); `action` runs inside its modal showing and
    // should close it, as a user would.
    ScriptedUser& ExpectModal(const std::string& objectName, std::function<void(QObject*)> action);

    // Every box and modal window shown so far, as "kind: text".
    const std::vector<std::string>& Log() const { return log_; }
    bool Done() const { return script_.empty(); }

    // Called by the modal double of the window tests.
    void OnModal(QObject* window, const std::string& objectName);

    void Information(const std::string& text) override;
    bool Question(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& text) override;
    void GeneralError(const std::string& message) override;
    bool SaveFileName(const Platform::SaveFileRequest& request, std::string& fileName) override;
    bool OpenFileName(const Platform::OpenFileRequest& request, std::string& fileName) override;

  private:
    struct Step {
        std::string kind;
        std::string text;
        std::string prompt;
        std::string initial;
        std::optional<std::string> answer;
        int filter = 0;
        bool yes = false;
        bool prefixOnly = false;
        std::function<void(QObject*)> action;
    };
    std::optional<Step> Next(const std::string& kind, const std::string& shown);

    std::deque<Step> script_;
    std::vector<std::string> log_;
};
