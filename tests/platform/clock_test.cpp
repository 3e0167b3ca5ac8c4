/*
 * Checks the date functions of Platform against fixed tables and against the process locale. Day
 * numbers are tested in both directions, and strftime formats must yield a pattern and a
 * separator. The last test switches the process-wide LC_TIME, so it has to put the old one back
 * for the tests after it.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(Clock, DayNumbersCountFromTheLastDaysOf1899) {
    struct Case {
        int year, month, day, number;
    };
    // 1900 has no 29 February here: 28 February is 60 and 1 March is 61. Dates before day 0 count
    // down.
    const Case cases[] = {{1899, 12, 30, 0},      {1899, 12, 31, 1},    {1900, 3, 1, 61},
                          {2003, 12, 24, 37979},  {2000, 2, 29, 36585}, {1, 1, 1, -693593},
                          {9999, 12, 31, 2958465}};
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::DayNumber(c.year, c.month, c.day), c.number) << c.year;
        int y, m, d;
        Platform::DecodeDayNumber(c.number, y, m, d);
        // Packs each date into one number, 2003-12-24 as 20031224, to compare all three parts at
        // once.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.day);
    }
}

TEST(Clock, TheLocaleDateFormatGivesPatternAndSeparator) {
    struct Case {
        const char* format;
        const char* pattern;
        char separator;
    };
    const Case cases[] = {{"%d.%m.%Y", "dd.mm.yyyy", '.'},
                          {"%m/%d/%y", "mm/dd/yy", '/'},
                          {"%Y-%m-%d", "yyyy-mm-dd", '-'},
                          {"%F", "yyyy-mm-dd", '-'},
                          {"%e. %m. %Y", "d.mm.yyyy", '.'}};
    for (const Case& c : cases) {
        const Platform::DateConvention got = Platform::ConventionFromStrftime(c.format);
        EXPECT_EQ(got.pattern, c.pattern) << c.format;
        EXPECT_EQ(got.separator, c.separator) << c.format;
    }
}

TEST(Clock, WithoutARegionalSettingDatesAreDayFirst) {
    // Copied into a string because later setlocale calls may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_TIME, nullptr);
    for (const char* bare : {"C", "POSIX"}) {
        ASSERT_NE(std::setlocale(LC_TIME, bare), nullptr);
        const Platform::DateConvention c = Platform::ShortDateConvention();
        EXPECT_EQ(c.pattern, "dd.mm.yyyy") << bare;
        EXPECT_EQ(c.separator, '.') << bare;
    }
    std::setlocale(LC_TIME, before.c_str());
}
