// A word's texts and notes in their compact form behave as the strings and vectors they replace,
// on both sides of the size where a text leaves the word for an allocation of its own.
#include "engine/WordText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using VocEngine::TNotes;
using VocEngine::TWordText;

namespace {

// Sizes around the inline limit, with bytes that a tag could be mistaken for.
std::vector<std::string> Samples() {
    std::vector<std::string> samples;
    for (const std::size_t size : {0, 1, 2, 7, 14, 15, 16, 17, 64, 300, 70000}) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char>((i * 37 + size) % 256);
        samples.push_back(text);
    }
    samples.push_back(std::string("\x01\x00\xff", 3));
    return samples;
}

}  // namespace

TEST(WordText, HoldsEveryTextAsAString) {
    for (const std::string& text : Samples()) {
        SCOPED_TRACE("size " + std::to_string(text.size()));
        TWordText held(text);
        EXPECT_EQ(held.size(), text.size());
        EXPECT_EQ(held.empty(), text.empty());
        EXPECT_EQ(held.str(), text);
        EXPECT_TRUE(held == std::string_view(text));

        TWordText copy(held);
        EXPECT_EQ(copy.str(), text);
        TWordText moved(std::move(copy));
        EXPECT_EQ(moved.str(), text);
        EXPECT_TRUE(copy.empty()) << "a moved-from text is empty";  // NOLINT: checked on purpose

        for (const std::string& other : Samples()) {
            TWordText assigned(other);
            assigned = held;
            EXPECT_EQ(assigned.str(), text);
            assigned = std::string_view(other);
            EXPECT_EQ(assigned.str(), other);
            EXPECT_EQ(held < assigned, text < other);
            EXPECT_EQ(held == assigned, text == other);

            TWordText a(text), b(other);
            a.swap(b);
            EXPECT_EQ(a.str(), other);
            EXPECT_EQ(b.str(), text);
        }
        held = held;  // NOLINT: assigning a text to itself keeps it
        EXPECT_EQ(held.str(), text);
        held.clear();
        EXPECT_TRUE(held.empty());
        EXPECT_EQ(held.str(), "");
    }
}

TEST(WordText, JoinsWithStringsAsAStringWould) {
    const TWordText word("Haus");
    const TWordText longWord("Donaudampfschifffahrt");
    EXPECT_EQ(word + " [ " + longWord + " ]", "Haus [ Donaudampfschifffahrt ]");
    EXPECT_EQ("(" + longWord, "(Donaudampfschifffahrt");
}

TEST(WordNotes, CopiesAreIndependentAndEmptyListsAreEqual) {
    // The notes lie one after the other in one block, each after its size in as many bytes as
    // it needs: setting one, growth, copies, erasing and shrinking must keep the others as they
    // were (AddressSanitizer tells a block read past its end, a double free or a leak).
    const std::string longNote = "old-fashioned, but still heard in the south";
    TNotes notes{"a", "", longNote};
    TNotes copy = notes;
    copy.Set(0, "changed");
    copy.Set(2, "another note longer than its list's place");
    EXPECT_EQ(notes, (std::vector<std::string>{"a", "", longNote}));
    EXPECT_EQ(copy, (std::vector<std::string>{"changed", "",
                                              "another note longer than its list's place"}));

    for (int k = 0; k < 5; ++k) copy.push_back(longNote + std::to_string(k));
    EXPECT_EQ(copy.size(), 8u);
    EXPECT_EQ(copy[7], longNote + "4");
    copy.Erase(1);
    EXPECT_EQ(copy[1], "another note longer than its list's place");
    EXPECT_EQ(copy.size(), 7u);
    copy.resize(2);
    EXPECT_EQ(copy,
              (std::vector<std::string>{"changed", "another note longer than its list's place"}));
    copy.resize(0);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.begin(), copy.end());
    EXPECT_EQ(copy, TNotes());
    EXPECT_EQ(TNotes(std::size_t{2}), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(notes == copy);
    EXPECT_EQ(notes[2], longNote);

    // Sizes of one, two and three bytes, and a note set from the list's own text.
    const std::string of200(200, 'b'), of20000(20000, 'c');
    notes = {"", of200, "x", of20000};
    notes.Set(0, notes[1]);
    EXPECT_EQ(notes, (std::vector<std::string>{of200, of200, "x", of20000}));
    notes.Erase(0);
    notes.push_back("after");
    EXPECT_EQ(notes, (std::vector<std::string>{of200, "x", of20000, "after"}));
}
