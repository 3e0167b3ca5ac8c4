#pragma once
// The learner's choices of how the Teacher asks and grades, beyond how it always asks and grades:
// each is off until the learner turns it on, and with all of them off the Teacher asks and
// grades exactly as it always has. Kept in "learning.ini" beside voc.ini.
#include <optional>
#include <string>
#include <string_view>

#include "teacher/Memory.h"

namespace LearningOptions {

struct TOptions {
    bool DueWordsFirst = false;      // words due today by the schedule are asked first
    bool ShowClosestAnswer = false;  // a wrong answer is shown beside the closest accepted one
    bool IgnoreCase = false;         // "house" for "House" counts as exact
    bool IgnoreAccents = false;      // "cafe" for "café" counts as exact
    bool SpeakAskedWord = false;     // each new question is spoken (Voices.h)
    // The predicted recall below which "Due words first" asks a word again.
    double RetentionTarget = Memory::DefaultTarget;
    bool operator==(const TOptions&) const = default;
};
extern TOptions Options;

extern const char* const FileName;  // "learning.ini", in the folder of voc.ini

// The file's text: a "[Learning]" line, then one "Name=0" or "Name=1" line per option, and
// "RetentionTarget=0.9" (a decimal with a point; one outside 0.70 to 0.97 is taken as the
// nearest end). A name the reader does not know (an option of a later version) is passed over;
// anything else that is not such a line makes the file unusable (nothing). Blank lines are
// passed over, and an empty file holds no choice.
std::optional<TOptions> Parse(std::string_view bytes);
std::string Bytes(const TOptions& options);

// A missing file gives the defaults and writes nothing; an unusable one is kept aside, said
// once, and the defaults are used.
void LoadLearningOptions();
// False, said to the learner once per run, when the file could not be written.
bool SaveLearningOptions();

}  // namespace LearningOptions
