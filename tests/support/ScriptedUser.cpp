/*
 * Plays a scripted user behind the program's dialogs. The Expect methods append steps to the back
 * of a queue and return the object so that calls can be chained; the dialog overrides and OnModal
 * take steps from the front through Next, which checks kind and text and hands back the step with
 * its answer. A box must therefore be scripted before the program shows it, in the order of
 * showing. Failures are reported without stopping the test, and the box is then answered as No or
 * Cancel.
 */
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

ScriptedUser::ScriptedUser() { Platform::SetDialogs(this); }

ScriptedUser::~ScriptedUser() {
    // Uninstalled first, then the steps still queued are reported, one failure for each. A step
    // that met the wrong box has already left the queue, so it is not reported a second time here.
    Platform::SetDialogs(nullptr);
    for (const Step& s : script_)
        ADD_FAILURE() << "expected " << s.kind << " \"" << s.text << "\" was never shown";
}

namespace {
// A template because Step is private to ScriptedUser: a free function cannot name it, but the
// member functions can pass it in as the argument.
template <class Step>
Step MakeStep(const char* kind, const std::string& text) {
    Step s;
    s.kind = kind;
    s.text = text;
    return s;
}
}  // namespace

ScriptedUser& ScriptedUser::ExpectInformation(const std::string& text) {
    script_.push_back(MakeStep<Step>("information", text));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectInformationStarting(const std::string& textStart) {
    Step s = MakeStep<Step>("information", textStart);
    s.prefixOnly = true;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectKeptAside(const std::string& name) {
    // The text stops where the varying part of the new name begins: for "words.voc" it ends in
    // "words.voc.unreadable-, and whatever follows is accepted.
    Step s = MakeStep<Step>(
        "information",
        "\"" + name + "\" could not be read, so Tolvane kept it as \"" + name + ".unreadable-");
    s.prefixOnly = true;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectKeptIncomplete(const std::string& name) {
    Step s = MakeStep<Step>("information", "The last record of \"" + name +
                                               "\" was incomplete and was not read, so Tolvane "
                                               "kept the file as \"" +
                                               name + ".incomplete-");
    s.prefixOnly = true;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectQuestion(const std::string& text, bool yes) {
    Step s = MakeStep<Step>("question", text);
    s.yes = yes;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectQuestionStarting(const std::string& textStart, bool yes) {
    Step s = MakeStep<Step>("question", textStart);
    s.yes = yes;
    s.prefixOnly = true;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectInput(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText,
                                        std::optional<std::string> answer) {
    Step s = MakeStep<Step>("input", caption);
    s.prompt = prompt;
    s.initial = initialText;
    // Only nullopt cancels; an answer holding an empty string is OK pressed on an empty field.
    s.answer = std::move(answer);
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectError(const std::string& textStart) {
    // Needs no prefixOnly, since Next compares every "error" step by its beginning.
    script_.push_back(MakeStep<Step>("error", textStart));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectSaveFile(const std::string& title,
                                           std::optional<std::string> answer, int filter) {
    Step s = MakeStep<Step>("savefile", title);
    s.answer = std::move(answer);
    s.filter = filter;
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectOpenFile(const std::string& title,
                                           std::optional<std::string> answer) {
    Step s = MakeStep<Step>("openfile", title);
    s.answer = std::move(answer);
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::ExpectModal(const std::string& objectName,
                                        std::function<void(QObject*)> action) {
    Step s = MakeStep<Step>("modal", objectName);
    s.action = std::move(action);
    script_.push_back(std::move(s));
    return *this;
}

std::optional<ScriptedUser::Step> ScriptedUser::Next(const std::string& kind,
                                                     const std::string& shown) {
    // Logged before any check, so unexpected and mismatched boxes appear in the log too.
    log_.push_back(kind + ": " + shown);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kind << " \"" << shown << "\"";
        return std::nullopt;
    }
    // Taken off the queue before it is compared, so a mismatch uses up the step and the next box
    // meets the one after it.
    Step step = std::move(script_.front());
    script_.pop_front();
    const bool prefixOnly = kind == "error" || step.prefixOnly;
    // A shown text shorter than the expected start does not match: "Cannot open" accepts "Cannot
    // open a.txt" but not "Cannot".
    const bool textMatches =
        prefixOnly ? shown.compare(0, step.text.size(), step.text) == 0 : shown == step.text;
    if (step.kind != kind || !textMatches) {
        ADD_FAILURE() << "expected " << step.kind << " \"" << step.text << "\" but got " << kind
                      << " \"" << shown << "\"";
        return std::nullopt;
    }
    return step;
}

void ScriptedUser::Information(const std::string& text) { Next("information", text); }

bool ScriptedUser::Question(const std::string& text) {
    const auto step = Next("question", text);
    return step && step->yes;
}

bool ScriptedUser::InputQuery(const std::string& caption, const std::string& prompt,
                              std::string& text) {
    const auto step = Next("input", caption);
    if (!step) return false;
    EXPECT_EQ(step->prompt, prompt) << "prompt of input box \"" << caption << "\"";
    // Must come before the answer is stored, because text carries the offered initial value in and
    // the answer out.
    EXPECT_EQ(step->initial, text) << "initial text of input box \"" << caption << "\"";
    if (!step->answer) return false;
    text = *step->answer;
    return true;
}

void ScriptedUser::GeneralError(const std::string& message) { Next("error", message); }

bool ScriptedUser::SaveFileName(const Platform::SaveFileRequest& request, std::string& fileName) {
    const auto step = Next("savefile", request.title);
    if (!step || !step->answer) return false;
    fileName = *step->answer;
    // The caller may pass no place for the filter; on Cancel neither it nor fileName is touched.
    if (request.chosenFilter) *request.chosenFilter = step->filter;
    return true;
}

bool ScriptedUser::OpenFileName(const Platform::OpenFileRequest& request, std::string& fileName) {
    const auto step = Next("openfile", request.title);
    if (!step || !step->answer) return false;
    fileName = *step->answer;
    return true;
}

void ScriptedUser::OnModal(QObject* window, const std::string& objectName) {
    const auto step = Next("modal", objectName);
    // The step is already out of the queue, so boxes shown while the action runs take the steps
    // scripted after this one. An empty action is skipped, as calling it would throw.
    if (step && step->action) step->action(window);
}
