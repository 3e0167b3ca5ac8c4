/*
 * Converts all 256 byte values to Unicode and back, expecting them unchanged and ok set.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    bool ok = false;
    EXPECT_EQ(CodePage::FromUnicode(CodePage::ToUnicode(all), &ok), all);
    EXPECT_TRUE(ok);
}
