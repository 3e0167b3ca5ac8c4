/*
 * Checks how typed dates are read and day numbers written, first under three injected conventions
 * and then under real C library locales. The parameterised cases hold their dates in a neutral
 * day-first notation; Typed turns each into the text a user of the convention would type, and what
 * ParseTaskDate returns is compared as a day number. The second fixture injects no convention: it
 * compiles locales into a temporary folder and switches LC_TIME. Both fixtures override today's
 * date, shared state that supplies a missing year or century, and clear it after each test.
 */
#include "platform/Dates.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Clock.h"

using namespace Platform;

namespace {

struct Convention {
    // Becomes the last part of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    // Its first letter alone tells Typed and the format test which order applies: 'd', 'm', or
    // anything else for year first.
    const char* pattern;
    char separator;
};

const Convention kConventions[] = {
    {"DayFirst", "dd.mm.yyyy", '.'},
    {"MonthFirst", "mm/dd/yyyy", '/'},
    {"YearFirst", "yyyy-mm-dd", '-'},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Convention. A failing case then shows its pattern instead of raw bytes.
void PrintTo(const Convention& c, std::ostream* os) { *os << c.pattern; }

// Today is 15 June 2024 in every test here.
class DateTest : public ::testing::TestWithParam<Convention> {
  protected:
    void SetUp() override {
        Platform::SetDateConventionForTests(
            Platform::DateConvention{GetParam().pattern, GetParam().separator});
        Platform::SetTodayForTests(Platform::DayNumber(2024, 6, 15));
    }
    // Clears both overrides. LocaleDates sets no convention of its own, so one left behind here
    // would hide the locale it wants to test.
    void TearDown() override {
        Platform::SetDateConventionForTests(std::nullopt);
        Platform::SetTodayForTests(std::nullopt);
    }
};

struct YMD {
    int year, month, day;
};

// A typed date written day first: D, M and Y stand for the numbers in that order, '.' for
// the convention's separator and '-' for a separator that is not read. The text is rewritten into
// the order of the convention under test before it is parsed.
struct ParseCase {
    const char* typed;
    const char* d;
    const char* m;
    // The numbers are text because the count of digits matters: "03" is the year 2003, while "003"
    // is the year 3.
    const char* y;
    // Empty means that the text must be refused, under each of the three conventions.
    std::optional<YMD> expected;
};

const ParseCase kParseCases[] = {
    {"D.M", "24", "12", "", YMD{2024, 12, 24}},         // day and month: this year
    {"D.M", "3", "1", "", YMD{2024, 1, 3}},             // passed already: still this year
    {"  D .  M  ", "24", "12", "", YMD{2024, 12, 24}},  // spaces around everything
    {" D . M . Y . ", "24", "12", "2003", YMD{2003, 12, 24}},
    {"D.M.", "24", "12", "", std::nullopt},  // separator with nothing after it
    {"D.M.Y", "24", "12", "2003", YMD{2003, 12, 24}},
    {"D.M.Y.", "24", "12", "2003", YMD{2003, 12, 24}},  // one more separator
    {"D.M.Y..", "24", "12", "2003", std::nullopt},
    {"D.M.Y", "24", "12", "03", YMD{2003, 12, 24}},  // two digits: this century
    {"D.M.Y", "24", "12", "7", YMD{2007, 12, 24}},
    {"D.M.Y", "24", "12", "003", YMD{3, 12, 24}},  // three digits as they stand
    {"D.M.Y", "01", "02", "0099", YMD{99, 2, 1}},
    {"D.M", "31", "2", "", std::nullopt},
    {"D.M.Y", "29", "2", "2024", YMD{2024, 2, 29}},
    {"D.M.Y", "29", "2", "2023", std::nullopt},
    {"D.M.Y", "29", "2", "1900", std::nullopt},
    {"D.M.Y", "29", "2", "2000", YMD{2000, 2, 29}},
    {"D.M.Y", "31", "4", "2024", std::nullopt},
    {"D.M.Y", "31", "12", "9999", YMD{9999, 12, 31}},
    {"D.M.Y", "1", "1", "0000", std::nullopt},   // there is no year 0
    {"D.M.Y", "1", "1", "10000", std::nullopt},  // a digit left over
    {"D.M.Y", "0", "1", "2024", std::nullopt},
    {"D.M.Y", "1", "13", "2024", std::nullopt},
    {"D-M", "24", "12", "", std::nullopt},  // another separator
    {"D.M.Yx", "24", "12", "2003", std::nullopt},
    {"D", "24", "", "", std::nullopt},
    {"", "", "", "", std::nullopt},
    {"ab", "", "", "", std::nullopt},
};

// The day-first text of a case in the order and with the separator of `convention`.
std::string Typed(const ParseCase& c, const Convention& convention) {
    const std::string typed = c.typed;
    // The count of placeholders picks the list below, which keeps order as long as the slots to
    // fill. A typed form may therefore hold at most three of these letters, and a form with two
    // must mean day and month.
    int numbers = 0;
    for (char ch : typed) numbers += ch == 'D' || ch == 'M' || ch == 'Y';
    std::vector<std::string> order;  // the numbers as the convention writes them
    const char first = convention.pattern[0];
    if (numbers == 3)
        order = first == 'd'   ? std::vector<std::string>{c.d, c.m, c.y}
                : first == 'm' ? std::vector<std::string>{c.m, c.d, c.y}
                               : std::vector<std::string>{c.y, c.m, c.d};
    else if (numbers == 2)
        order =
            first == 'd' ? std::vector<std::string>{c.d, c.m} : std::vector<std::string>{c.m, c.d};
    else if (numbers == 1)
        order = {c.d};
    // Placeholders are filled by position, not by letter. Under mm/dd/yyyy "D.M.Y." with 24, 12
    // and 2003 becomes "12/24/2003/"; under yyyy-mm-dd "D.M" becomes "12-24", with no year in
    // front.
    std::string text;
    size_t slot = 0;
    for (char ch : typed) {
        if (ch == 'D' || ch == 'M' || ch == 'Y')
            text += order[slot++];
        else if (ch == '.')
            text += convention.separator;
        else if (ch == '-')
            text += ',';  // a separator that no convention here reads
        else
            text += ch;
    }
    return text;
}

}  // namespace

TEST_P(DateTest, ParseTaskDateReadsTheUsersConvention) {
    for (const ParseCase& c : kParseCases) {
        const std::string text = Typed(c, GetParam());
        const std::optional<int> day = ParseTaskDate(text);
        if (!c.expected) {
            EXPECT_FALSE(day.has_value()) << "\"" << text << "\" gave day " << day.value_or(0);
        } else {
            // Compares the optional itself, so a refused date fails the expectation with its text
            // shown and is never dereferenced.
            EXPECT_EQ(day,
                      Platform::DayNumber(c.expected->year, c.expected->month, c.expected->day))
                << "\"" << text << "\"";
        }
    }
}

// Replaces the today of SetUp. With 31 December 1999 as today, "03" must give 1903 although 2003
// is far nearer: the century is taken over, not the closest year.
TEST_P(DateTest, TwoDigitYearsFollowTheCurrentCentury) {
    Platform::SetTodayForTests(Platform::DayNumber(1999, 12, 31));
    const ParseCase c{"D.M.Y", "24", "12", "03", std::nullopt};
    EXPECT_EQ(ParseTaskDate(Typed(c, GetParam())), Platform::DayNumber(1903, 12, 24));
}

TEST_P(DateTest, FormatTaskDateWritesThePatternAndParsesBack) {
    struct Case {
        YMD date;
        const char* dayFirst;
        const char* monthFirst;
        const char* yearFirst;
    };
    const Case cases[] = {
        {{1899, 12, 30}, "30.12.1899", "12/30/1899", "1899-12-30"},  // day 0
        {{2003, 12, 24}, "24.12.2003", "12/24/2003", "2003-12-24"},
        {{2024, 2, 1}, "01.02.2024", "02/01/2024", "2024-02-01"},
    };
    const char first = GetParam().pattern[0];
    for (const Case& c : cases) {
        const int day = Platform::DayNumber(c.date.year, c.date.month, c.date.day);
        const std::string text = FormatTaskDate(day);
        EXPECT_EQ(text, first == 'd' ? c.dayFirst : first == 'm' ? c.monthFirst : c.yearFirst);
        // The patterns write four-digit years, so parsing back doesn't depend on today's date.
        EXPECT_EQ(ParseTaskDate(text), day);
    }
    // Pins the start of the numbering. The loop would still pass with another day 0, since
    // DayNumber stands on both sides there.
    EXPECT_EQ(Platform::DayNumber(1899, 12, 30), 0);
}

INSTANTIATE_TEST_SUITE_P(Conventions, DateTest, ::testing::ValuesIn(kConventions),
                         [](const auto& info) { return std::string(info.param.name); });

// The locales themselves, compiled for the test: besides the locale's own separator "/" and
// "." (the two the task dialog's label names) are read, always in the locale's order of day
// and month.
class LocaleDates : public ::testing::Test {
  protected:
    // Runs once for the suite, as compiling locales is slow. The output path contains slashes, so
    // localedef writes a directory there and leaves the system's locales alone; LOCPATH then makes
    // setlocale look in that folder. A failed ASSERT returns before LOCPATH is set.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        for (const char* name : {"cs_CZ", "en_US"}) {
            const std::string command = "localedef -i " + std::string(name) + " -f UTF-8 '" +
                                        folder_->path().toStdString() + "/" + name +
                                        ".UTF-8' 2>/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        ::setenv("LOCPATH", folder_->path().toLocal8Bit().constData(), 1);
    }
    static void TearDownTestSuite() {
        ::unsetenv("LOCPATH");
        // Deleting the QTemporaryDir also removes the compiled locales from the disk.
        delete folder_;
    }
    void SetUp() override { Platform::SetTodayForTests(Platform::DayNumber(2027, 1, 4)); }
    // LC_TIME belongs to the whole process, so it goes back to "C" before other tests run.
    void TearDown() override {
        std::setlocale(LC_TIME, "C");
        Platform::SetTodayForTests(std::nullopt);
    }
    static QTemporaryDir* folder_;
};
QTemporaryDir* LocaleDates::folder_ = nullptr;

TEST_F(LocaleDates, SlashAndDotAreReadBesidesTheLocalesSeparatorInItsOrder) {
    struct Case {
        const char* typed;
        std::optional<YMD> c, czech, us;
    };
    const YMD jan5{2027, 1, 5}, may1{2027, 5, 1};
    const Case cases[] = {
        {"05/01", jan5, jan5, may1},
        {"05.01", jan5, jan5, may1},
        {"5.1.2027", jan5, jan5, may1},
        {"05/01/27", jan5, jan5, may1},
        {"5/1.2027", jan5, jan5, may1},  // mixed: each separator one of those read
        {"13/05", YMD{2027, 5, 13}, YMD{2027, 5, 13}, std::nullopt},
        {"05-01", std::nullopt, std::nullopt, std::nullopt},
        {"05,01", std::nullopt, std::nullopt, std::nullopt},
        {"05/01/", std::nullopt, std::nullopt, std::nullopt},
    };
    const struct {
        const char* locale;
        // Points to the member of Case holding this locale's expected dates, so one loop serves
        // all three columns.
        std::optional<YMD> Case::*expected;
        const char* shown;  // 5 January 2027 as the locale writes it
    } locales[] = {{"C", &Case::c, "05.01.2027"},
                   {"cs_CZ.UTF-8", &Case::czech, "5.1.2027"},
                   {"en_US.UTF-8", &Case::us, "01/05/2027"}};
    for (const auto& l : locales) {
        // On failure setlocale returns null and keeps the previous locale; going on would test the
        // wrong one.
        ASSERT_NE(std::setlocale(LC_TIME, l.locale), nullptr) << l.locale;
        EXPECT_EQ(FormatTaskDate(Platform::DayNumber(2027, 1, 5)), l.shown) << l.locale;
        for (const Case& c : cases) {
            // For "13/05" this picks 13 May in "C" and Czech but nothing in en_US: month 13 is
            // refused, and the two numbers aren't swapped to make it fit.
            const std::optional<YMD>& want = c.*(l.expected);
            const std::optional<int> day = ParseTaskDate(c.typed);
            if (want)
                EXPECT_EQ(day, Platform::DayNumber(want->year, want->month, want->day))
                    << c.typed << " in " << l.locale;
            else
                EXPECT_FALSE(day) << c.typed << " in " << l.locale;
        }
    }
    // The refusal names the forms in the locale's order.
    ASSERT_NE(std::setlocale(LC_TIME, "en_US.UTF-8"), nullptr);
    // The locale's own separator comes first in the message and the other one second: mm/dd before
    // mm.dd here, dd.mm before dd/mm in Czech.
    EXPECT_EQ(DateFormsMessage("13/05"),
              "\"13/05\" is not a date. Type the day and the month as mm/dd or mm.dd, with the "
              "year after them if you like (mm/dd/yyyy), for example 12/24/2027.");
    ASSERT_NE(std::setlocale(LC_TIME, "cs_CZ.UTF-8"), nullptr);
    EXPECT_EQ(DateFormsMessage("x"),
              "\"x\" is not a date. Type the day and the month as dd.mm or dd/mm, with the "
              "year after them if you like (dd.mm.yyyy), for example 24.12.2027.");
}

// Has no fixture to tidy up, so it clears the convention itself at the end; EXPECT rather than
// ASSERT makes sure that line is reached.
TEST(FormatTaskDate, ShortPatternsAndDatesNoCalendarHolds) {
    Platform::SetDateConventionForTests(Platform::DateConvention{"d.m.yy", '.'});
    EXPECT_EQ(FormatTaskDate(Platform::DayNumber(2003, 2, 4)), "4.2.03");
    // Dates run from 1 January of year 1 to 31 December 9999. One day beyond either end gives an
    // empty text, and so does NaN.
    EXPECT_EQ(FormatTaskDate(Platform::DayNumber(9999, 12, 31) + 1), "");
    EXPECT_EQ(FormatTaskDate(Platform::DayNumber(1, 1, 1) - 1), "");
    EXPECT_EQ(FormatTaskDate(std::numeric_limits<double>::quiet_NaN()), "");
    Platform::SetDateConventionForTests(std::nullopt);
}
