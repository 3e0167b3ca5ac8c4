/*
 * Supplies day numbers, the current day and second, and the order and separator of short dates. A
 * day number counts from 1899-12-30 as 0, so 1970-01-01 is 25569; DayNumber and DecodeDayNumber
 * undo each other for real dates. Today, NowSeconds and ShortDateConvention each use their test
 * override when one is set and the system otherwise.
 */
#include "platform/Clock.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <ctime>

namespace Platform {
namespace {

// The overrides are independent: fixing today's day does not move NowSeconds.
std::optional<int> todayOverride;
std::optional<std::int64_t> nowOverride;
std::optional<DateConvention> conventionOverride;

// Days from 0001-01-01 (day 1) in the proleptic Gregorian calendar.
long DaysFromCivil(long y, long m, long d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end. For 1970-01-01 that gives year 1969, era 4, day 306 of the year and a
    // result of 0.
    y -= m <= 2;
    // Eras are 400 years, or 146,097 days. Subtracting 399 makes the division round down for
    // negative years.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;  // days since 1970-01-01
}

constexpr long kEpoch1899 = -25569;  // 1899-12-30 counted from 1970-01-01

}  // namespace

// Nothing is checked: a day past the month's end runs on, so 30 February 2001 gives the number of
// 2 March.
int DayNumber(int year, int month, int day) {
    return static_cast<int>(DaysFromCivil(year, month, day) - kEpoch1899);
}

void DecodeDayNumber(int dayNumber, int& year, int& month, int& day) {
    long z = dayNumber + kEpoch1899 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters on the final day of an
    // era, 146,096, which would otherwise come out as year 400 instead of 399.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp + (mp < 10 ? 3 : -9);
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The day changes at local midnight, whereas NowSeconds does not depend on the time zone.
int Today() {
    if (todayOverride) return *todayOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void SetTodayForTests(std::optional<int> dayNumber) { todayOverride = dayNumber; }

std::int64_t NowSeconds() {
    if (nowOverride) return *nowOverride;
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetNowForTests(std::optional<std::int64_t> seconds) { nowOverride = seconds; }

// Spaces are dropped and the first punctuation mark becomes the separator: "%-d. %-m. %Y" gives
// "d.m.yyyy" with a dot. Conversions not listed add nothing.
DateConvention ConventionFromStrftime(const std::string& format) {
    DateConvention c;
    bool haveSeparator = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (ch == '%' && i + 1 < format.size()) {
            // GNU flags, a width and the E and O modifiers ("%-d.%-m.%Y" in cs_CZ) say how a
            // number is padded, not which one comes.
            bool unpadded = false;
            // The bound leaves at least one character after the modifiers for the switch to read.
            while (i + 2 < format.size() && std::strchr("-_0^#123456789EO", format[i + 1]))
                unpadded |= format[++i] == '-';
            switch (format[++i]) {
                case 'd':
                    c.pattern += unpadded ? "d" : "dd";
                    break;
                case 'e':
                    c.pattern += "d";
                    break;
                case 'm':
                    c.pattern += unpadded ? "m" : "mm";
                    break;
                case 'y':
                    c.pattern += "yy";
                    break;
                case 'Y':
                    c.pattern += "yyyy";
                    break;
                case 'D':
                    c.pattern += "mm/dd/yy";
                    if (!haveSeparator) c.separator = '/';
                    haveSeparator = true;
                    break;
                case 'F':
                    c.pattern += "yyyy-mm-dd";
                    if (!haveSeparator) c.separator = '-';
                    haveSeparator = true;
                    break;
                default:
                    break;
            }
        } else if (ch != ' ') {
            if (!haveSeparator) {
                c.separator = ch;
                haveSeparator = true;
            }
            c.pattern += ch;
        }
    }
    if (c.pattern.empty()) c.pattern = "mm/dd/yy";
    return c;
}

DateConvention ShortDateConvention() {
    if (conventionOverride) return *conventionOverride;
    // With no regional setting at all (the C or POSIX locale), the day-first form that the task
    // dialog's "format: dd/(.)mm" hint promises is the one a learner expects.
    const char* locale = std::setlocale(LC_TIME, nullptr);
    // setlocale with a null pointer only asks for the current setting. The two-character
    // comparison covers names such as "C.UTF-8".
    if (!locale || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0 ||
        std::strcmp(locale, "POSIX") == 0)
        return DateConvention{"dd.mm.yyyy", '.'};
    // The std::string parameter copies the text, which later locale calls may overwrite.
    return ConventionFromStrftime(nl_langinfo(D_FMT));
}

void SetDateConventionForTests(std::optional<DateConvention> convention) {
    conventionOverride = std::move(convention);
}

}  // namespace Platform
