// The task date parser on whatever the learner types, under several date conventions and
// todays. A date it accepts is a real date of the years 1 to 9999, and shown in the
// convention it reads back as the same day (with a two-digit year: when in today's century).
#include <cctype>

#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "platform/Dates.h"
#include "tasks/TaskStore.h"

namespace {

struct Convention {
    const char* pattern;
    char separator;
    bool fullYear;
};

constexpr Convention kConventions[] = {
    {"dd.mm.yyyy", '.', true}, {"d/m/yyyy", '/', true},  {"mm/dd/yyyy", '/', true},
    {"yyyy-mm-dd", '-', true}, {"dd.mm.yy", '.', false}, {"m/d/yy", '/', false},
    {"yy/mm/dd", '/', false},  {"yyyy.m.d.", '.', true},
};

constexpr int kTodays[][3] = {
    {2026, 12, 15}, {1999, 12, 31}, {2000, 2, 29}, {9999, 6, 1}, {1, 1, 1}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Convention& c = kConventions[(data[0] & 0x0F) % std::size(kConventions)];
    const auto& today = kTodays[(data[0] >> 4) % std::size(kTodays)];
    Platform::SetDateConventionForTests(Platform::DateConvention{c.pattern, c.separator});
    Platform::SetTodayForTests(Platform::DayNumber(today[0], today[1], today[2]));
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<int> day = Platform::ParseTaskDate(text);
    if (!day) return 0;
    FUZZ_REQUIRE(*day >= Platform::DayNumber(1, 1, 1) && *day <= Platform::DayNumber(9999, 12, 31));
    int year, month, dayOfMonth;
    Platform::DecodeDayNumber(*day, year, month, dayOfMonth);
    FUZZ_REQUIRE(Platform::DayNumber(year, month, dayOfMonth) == *day);

    const std::string shown = Platform::FormatTaskDate(*day);
    FUZZ_REQUIRE(!shown.empty());
    for (char ch : shown)
        FUZZ_REQUIRE(std::isdigit(static_cast<unsigned char>(ch)) || ch == c.separator);
    if (c.fullYear || year / 100 == today[0] / 100) {
        const std::optional<int> back = Platform::ParseTaskDate(shown);
        FUZZ_REQUIRE(back && *back == *day);
    }
    return 0;
}
