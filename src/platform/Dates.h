#pragma once
// Dates as the learner reads and types them, in the user's short date convention (Clock.h).
#include <optional>
#include <string>

namespace Platform {

// A day number in the user's short date format; empty for a value outside years 1 to 9999.
std::string FormatTaskDate(double dayNumber);
// The day number of a date typed by the user, by the user's date convention; nothing when
// the text is no valid date.
std::optional<int> ParseTaskDate(const std::string& text);
// The box for a typed date that is no date: the forms ParseTaskDate takes, in the user's order
// of day and month.
std::string DateFormsMessage(const std::string& typed);

}  // namespace Platform
