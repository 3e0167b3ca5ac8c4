#pragma once
// What the "Study" window keeps between runs: the way of asking, the direction, the day's limit
// of new words and the window's size. Kept in "study.ini" beside voc.ini, read with the care of
// the learning options: a file that cannot be used is kept aside, said once, and the defaults
// are used.
#include <optional>
#include <string>
#include <string_view>

#include "teacher/Study.h"

namespace StudyOptions {

struct TOptions {
    Study::TMode Mode = Study::TMode::Flashcards;
    Study::TDirection Direction = Study::TDirection::FirstToSecond;
    int NewPerDay = Study::DefaultNewPerDay;
    bool SpeakAnswers = false;  // the answer spoken when it is shown
    int Width = 0;              // logical pixels; 0: the window's own size
    int Height = 0;
    bool operator==(const TOptions&) const = default;
};
extern TOptions Options;

extern const char* const FileName;  // "study.ini", in the folder of voc.ini

// The file's text: a "[Study]" line, then "Name=number" lines. A name the reader does not know
// is passed over; a number out of its range, or a line of another form, makes the file unusable.
std::optional<TOptions> Parse(std::string_view bytes);
std::string Bytes(const TOptions& options);

void LoadStudyOptions();
// False, said once per run, when the file could not be written.
bool SaveStudyOptions();

}  // namespace StudyOptions
