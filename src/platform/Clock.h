#pragma once
// Today's date, the time now and the user's short date convention, all settable by tests.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// A date as whole days since 30 December 1899 (day 0).
int DayNumber(int year, int month, int day);
void DecodeDayNumber(int dayNumber, int& year, int& month, int& day);

// Today's local calendar date as a day number.
int Today();
void SetTodayForTests(std::optional<int> dayNumber);

// The time now, as whole seconds since 1970 (UTC).
std::int64_t NowSeconds();
void SetNowForTests(std::optional<std::int64_t> seconds);

// The user's short date pattern, written with d, m and y ("dd.mm.yyyy", "mm/dd/yy",
// "yyyy-mm-dd"), and its one-character date separator.
struct DateConvention {
    std::string pattern;
    char separator = '/';
};

// From the LC_TIME locale (nl_langinfo(D_FMT)), unless a test has set one; day-first
// "dd.mm.yyyy" when no locale is set.
DateConvention ShortDateConvention();
void SetDateConventionForTests(std::optional<DateConvention> convention);

// The pattern of a strftime date format such as "%d.%m.%Y"; exposed for its tests.
DateConvention ConventionFromStrftime(const std::string& format);

}  // namespace Platform
