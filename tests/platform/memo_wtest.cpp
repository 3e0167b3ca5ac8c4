// The memo gives back every character of the code page it was given, line by line.
#include <gtest/gtest.h>

#include "platform/Controls.h"

namespace {

TEST(Memo, KeepsEveryCharacterOfTheCodePageNoBreakSpaceIncluded) {
    std::string line;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (CodePage::CanEncode(CodePage::ToUnicode(static_cast<unsigned char>(c))))
            line.push_back(static_cast<char>(c));
    ASSERT_NE(line.find('\xA0'), std::string::npos);
    const std::vector<std::string> lines = {line, "", "v\xA0Praze", "\t"};
    Platform::TMemo memo;
    memo.SetLines(lines);
    EXPECT_EQ(memo.Lines(), lines);
}

}  // namespace
