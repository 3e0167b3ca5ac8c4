// The word lists of the "My Vocabulary" page are walked out of an order of all words made once
// per table. Whatever the learner does to the table, they must show exactly what filtering the
// table and sorting each list afresh shows: random vocabularies, classic and for any script,
// every pair of languages, "Show Hidden" on and off, words appended one by one and many at once,
// texts and languages changed, words hidden, steps taken back.
#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>

#include "engine/History.h"
#include "engine/VocEngine.h"
#include "vocabulary/Collation.h"
#include "vocabulary/vocabulary_fixture.h"

using namespace VocabularyTest;
using VocEngine::TVocWord;

namespace {

constexpr std::uint8_t Languages[] = {English, German, Spanish, Universal, 0};

// Pieces that collate close together: case, accents, marks, letters outside the code page's
// own order, a blank, and words that are equal.
const char* const ClassicPieces[] = {"a", "A",    "\xE1", "\xC1", "b", "\xE8", "\xC8",
                                     "c", "\xDF", "\xB3", "ss",   " ", "-",    "z"};
const char* const AnyScriptPieces[] = {"а",       "Б", "ё", "е", "α", "Ά", "家",
                                       "e\u0301", "é", "E", "ß", "x", "-", " "};

class WordLists : public VocabularyFixture {
  protected:
    std::mt19937 random{20261216};
    bool anyScript = false;

    // Now and then longer than the fifteen bytes a word keeps of its text inside the table.
    std::string Text() {
        std::string text;
        for (std::size_t k = random() % 8 == 0 ? 12 + random() % 12 : random() % 4; k > 0; --k)
            text += anyScript ? AnyScriptPieces[random() % std::size(AnyScriptPieces)]
                              : ClassicPieces[random() % std::size(ClassicPieces)];
        return text;
    }
    std::uint8_t Language() { return Languages[random() % 4]; }  // 0 is no word's language
    std::uint8_t Score() { return random() % 5 == 0 ? VocEngine::HiddenScore : random() % 4; }

    void StartWithRandomWords(bool forAnyScript) {
        anyScript = forAnyScript;
        std::vector<Word> words;
        for (std::int32_t id = 1; id <= 300; ++id)
            words.push_back({Text(), "", id, Language(), Score(), {}});
        WriteFiles(words, "English", "German", 1);
        std::string file = VocabularyFile(words);
        if (anyScript) file.replace(0, 15, "Vocabulary u0.1");
        PutWorkFile("words.voc", file);
        StartProgram();
        ShowVocabulary();
        ASSERT_EQ(VocEngine::WordCount, 300);
    }

    // English words "w00001", "w00002" and on, by their ids. With `partners`, the English
    // words have the odd ids, and each is linked both ways with "g" and its number in German,
    // of the next id.
    void StartWithNumberedWords(std::int32_t count, bool partners) {
        const auto numbered = [](char letter, std::int32_t id) {
            char text[16];
            std::snprintf(text, sizeof text, "%c%05d", letter, id);
            return std::string(text);
        };
        std::vector<Word> words;
        const std::int32_t step = partners ? 2 : 1;
        for (std::int32_t id = 1; id <= count * step; id += step) {
            words.push_back({numbered('w', id), "", id, English, 1, {}});
            if (!partners) continue;
            words.back().equls = {{id + 1, ""}};
            words.push_back({numbered('g', id), "", id + 1, German, 1, {{id, ""}}});
        }
        WriteFiles(words, "English", "German", 1);
        PutWorkFile("words.voc", VocabularyFile(words));
        StartProgram();
        ShowVocabulary();
    }

    // What the lists held before the ready-made order: the table filtered, each list sorted.
    static void ExpectListsAsSorted(const std::string& when) {
        const std::uint8_t first = VocabularyForm->Lang1Id;
        const std::uint8_t second = VocabularyForm->Lang2Id;
        const bool hidden = Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->isChecked();
        std::vector<std::string> one;
        std::vector<std::string> two;
        for (const TVocWord& word : VocEngine::Vocabulary) {
            if ((word.Lang == first || first == Universal) &&
                (word.Score == VocEngine::HiddenScore) == hidden)
                one.push_back(word.Word.str());
            if (word.Score != VocEngine::HiddenScore &&
                (word.Lang == second || second == Universal))
                two.push_back(word.Word.str());
        }
        Collation::SortWords(one);
        Collation::SortWords(two);
        const std::string where = when + " (languages " + std::to_string(first) + " and " +
                                  std::to_string(second) + (hidden ? ", hidden" : "") + ")";
        EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")), one) << where;
        EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")), two) << where;
    }

    void RefillWithRandomChoices(const std::string& when) {
        VocabularyForm->Lang1Id = Languages[random() % std::size(Languages)];
        VocabularyForm->Lang2Id = Languages[random() % std::size(Languages)];
        Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->setChecked(random() % 2 == 0);
        VocabularyForm->RefreshWordPanels();
        ExpectListsAsSorted(when);
    }

    std::string SomeText() {
        return VocEngine::Vocabulary[random() % VocEngine::Vocabulary.size()].Word.str();
    }

    // Random steps of a learner, each followed by refills under random choices.
    void ChangeTheTableAtRandom() {
        for (int round = 0; round < 60; ++round) {
            std::int32_t id = 0;
            std::string did;
            switch (random() % 6) {
                case 0: {
                    const VocEngine::TUndoStep step(VocEngine::TStepKind::Add);
                    VocEngine::AddWord(Text(), Language(), "", {}, id, {});
                    did = "a word appended";
                    break;
                }
                case 1: {
                    const std::string old = SomeText();
                    const VocEngine::TUndoStep step(VocEngine::TStepKind::Modify);
                    VocEngine::ModifyWord(old, Text(), "", Universal, Language());
                    did = "a text and language changed";
                    break;
                }
                case 2: {
                    const std::string text = SomeText();
                    const VocEngine::TUndoStep step(VocEngine::TStepKind::Hide);
                    VocEngine::HideWord(text, Universal);
                    did = "a word hidden";
                    break;
                }
                case 3: {
                    const std::string text = SomeText();
                    const VocEngine::TUndoStep step(VocEngine::TStepKind::Refresh);
                    VocEngine::RefreshWord(text, Universal);
                    did = "a word brought back";
                    break;
                }
                case 4:
                    VocEngine::UndoStep();
                    did = "a step taken back";
                    break;
                default:
                    VocEngine::RedoStep();
                    did = "a step done again";
                    break;
            }
            for (int refill = 0; refill < 3; ++refill)
                RefillWithRandomChoices(did + " in round " + std::to_string(round));
        }
        // A whole import at once: more words than are placed one by one.
        {
            const VocEngine::TUndoStep step(VocEngine::TStepKind::Add);
            for (int n = 0; n < 1500; ++n) {
                std::int32_t id = 0;
                VocEngine::AddWord(Text(), Language(), "", {}, id, {});
            }
        }
        RefillWithRandomChoices("many words appended");
        VocEngine::UndoStep();
        RefillWithRandomChoices("many words taken back");
    }
};

TEST_F(WordLists, ClassicListsAreTheSortedTableAfterEveryChange) {
    StartWithRandomWords(false);
    ExpectListsAsSorted("shown");
    ChangeTheTableAtRandom();
    EndProgram();
}

TEST_F(WordLists, AnyScriptListsAreTheSortedTableAfterEveryChange) {
    StartWithRandomWords(true);
    ExpectListsAsSorted("shown");
    ChangeTheTableAtRandom();
    EndProgram();
}

// A change of the second language refills both lists: the first keeps its lines and its place,
// and no word stays chosen in it.
TEST_F(WordLists, ASecondLanguageKeepsTheFirstListsLinesAndPlaceButNoChoice) {
    StartWithRandomWords(false);
    Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->setChecked(false);
    Control<QCheckBox>(VocabularyForm, "AutoSwapCheck")->setChecked(false);
    Control<QComboBox>(VocabularyForm, "Lang1")->setEditText("English");
    VocabularyForm->Lang1Change();
    Control<QComboBox>(VocabularyForm, "Lang2")->setEditText("German");
    VocabularyForm->Lang2Change();
    TWordListBox* first = Control<TWordListBox>(VocabularyForm, "List1");
    ASSERT_GT(first->Count(), 40);
    first->SetTopIndex(20);
    first->SetItemIndex(25);
    VocabularyForm->List1Click();
    Pump();
    const int top = first->TopIndex();
    EXPECT_GT(top, 0);
    const std::vector<std::string> lines = Lines(first);

    Control<QComboBox>(VocabularyForm, "Lang2")->setEditText("UNI");
    VocabularyForm->Lang2Change();
    Pump();
    EXPECT_EQ(Lines(first), lines);
    EXPECT_EQ(first->ItemIndex(), -1);
    EXPECT_FALSE(first->currentIndex().isValid());
    EXPECT_TRUE(first->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(first->TopIndex(), top);
    ExpectListsAsSorted("the second language changed after a word was chosen");
    EndProgram();
}

// A line far down that is looked for (Find word) or chosen right after a refill, before any event
// has run, is scrolled to.
TEST_F(WordLists, ALineFarDownIsReachedRightAfterARefill) {
    StartWithNumberedWords(20000, false);
    TWordListBox* first = Control<TWordListBox>(VocabularyForm, "List1");
    ASSERT_EQ(first->Count(), 20000);
    for (const bool hidden : {true, false}) {
        Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->setChecked(hidden);
        VocabularyForm->ShowHiddenCheckClick();
    }
    Control<QLineEdit>(VocabularyForm, "FindWord")->setText("w1900");
    EXPECT_EQ(first->Line(first->TopIndex()), "w19000");

    Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->setChecked(true);
    VocabularyForm->ShowHiddenCheckClick();
    Control<QCheckBox>(VocabularyForm, "ShowHiddenCheck")->setChecked(false);
    VocabularyForm->ShowHiddenCheckClick();
    first->SetItemIndex(17999);
    EXPECT_TRUE(first->viewport()->rect().intersects(first->visualRect(first->currentIndex())))
        << "the chosen line is in sight";
    EndProgram();
}

// The keys and the mouse meet the lines where they are drawn: a page is the lines in sight less
// one, End and Home reach the last and the first line, and a click on a list scrolled far down
// chooses the line under the pointer, which shows its equivalents.
TEST_F(WordLists, KeysAndClicksReachTheLinesWhereTheyAreDrawn) {
    StartWithNumberedWords(2500, true);
    TWordListBox* list = Control<TWordListBox>(VocabularyForm, "List1");
    ASSERT_EQ(list->Count(), 2500);
    const QRect viewport = list->viewport()->rect();
    const int lineHeight = list->visualRect(list->model()->index(0, 0)).height();
    ASSERT_GT(lineHeight, 0);
    const int page = viewport.height() / lineHeight - 1;
    ASSERT_GT(page, 1);
    const auto inSight = [&] { return viewport.contains(list->visualRect(list->currentIndex())); };

    list->setFocus();
    list->SetItemIndex(0);
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(list->ItemIndex(), page);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->ItemIndex(), 2499);
    EXPECT_TRUE(inSight()) << "End";
    EXPECT_EQ(list->TopIndex(), 2500 - viewport.height() / lineHeight)
        << "the last page ends with the last line";
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(list->ItemIndex(), 2499 - page);
    EXPECT_TRUE(inSight()) << "Page Up";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 2500 - page);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->TopIndex(), 0);

    list->SetTopIndex(1200);
    EXPECT_EQ(list->TopIndex(), 1200);
    const QModelIndex aimed = list->model()->index(1203, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(aimed).center());
    EXPECT_EQ(list->ItemIndex(), 1203);
    EXPECT_EQ(list->Line(1203), "w02407");
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")),
              std::vector<std::string>{"g02407 [  ]"});
    EXPECT_EQ(list->indexAt(list->visualRect(aimed).center()), aimed);
    EndProgram();
}

// A search through a long list runs on every core, each a run of lines: whichever run finishes
// first, the first line from `from` on that answers the key is found, and none when no line does.
TEST(WordListSearch, AKeyFindsTheFirstLineThatAnswersItOnEveryCore) {
    std::vector<std::string> lines;
    for (int k = 0; k < 200000; ++k) {
        char line[16];
        std::snprintf(line, sizeof line, "%c%06d", k < 100000 ? 'a' : 'b', k);
        lines.push_back(line);
    }
    TSortedLines list;
    list.SetSortedLines(lines);
    struct Case {
        int from;
        std::size_t place;
        const char* character;
        int found;
    };
    const Case cases[] = {{0, 0, "b", 100000},    {0, 1, "1", 100000}, {150000, 0, "b", 150000},
                          {120000, 0, "a", -1},   {0, 0, "c", -1},     {0, 3, "9", 9000},
                          {10000, 3, "9", 19000}, {0, 6, "7", 7},      {199999, 6, "9", 199999},
                          {-5, 0, "a", 0},        {200000, 0, "a", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(
            list.FindCharacter(c.from, c.place, c.character, Platform::TextEncoding::CodePage),
            c.found)
            << c.from << " " << c.place << " " << c.character;

    // In a vocabulary for any script a place is a character as the learner counts it: a mark
    // belongs to the letter before it, and a character may take four bytes.
    list.SetSortedLines({"ete", "\u00e9te\u0301", "\u5bb6", "\U0001F3E0 emoji"});
    const Case anyScript[] = {{0, 2, "e", 0},         {1, 2, "e", 3},      {0, 2, "e\u0301", 1},
                              {0, 0, "\u00e9", 1},    {0, 0, "\u5bb6", 2}, {0, 1, " ", 3},
                              {0, 0, "\U0001F3E0", 3}};
    for (const Case& c : anyScript)
        EXPECT_EQ(list.FindCharacter(c.from, c.place, c.character, Platform::TextEncoding::Utf8),
                  c.found)
            << c.from << " " << c.place << " " << c.character;
}

}  // namespace

namespace {

// A list drawn from a long order is filled on every core, each core a run of the order: its
// lines are the order's words that are in it, in the order's order, whichever runs hold many,
// few or none of them; the same lines again change nothing, and one word more or less does.
TEST(WordListRefill, ALongOrderGivesItsWordsInOrderOnEveryCore) {
    constexpr std::size_t Count = 300000;
    std::mt19937 random(20270104);
    VocEngine::TVocabulary table(Count);
    for (std::size_t i = 0; i < Count; ++i) table[i].Word = "w" + std::to_string(i);
    VocEngine::Vocabulary.swap(table);
    VocEngine::TableReplaced();
    auto order = std::make_shared<Collation::TOrderedWords>(Count);
    for (std::size_t place = 0; place < Count; ++place)
        (*order)[place] = {static_cast<std::uint32_t>(place)};
    std::shuffle(order->begin(), order->end(), random);
    // Runs of the order with every word in the list, none, or one in a hundred.
    std::vector<std::uint8_t> in(Count);
    for (std::size_t place = 0; place < Count; ++place) {
        const std::size_t stretch = place / 40000 % 3;
        const bool chosen = stretch == 0 || (stretch == 2 && random() % 100 == 0);
        in[(*order)[place].Index] = chosen ? 1 : 2;
    }
    const auto expected = [&] {
        std::vector<std::string> lines;
        for (const Collation::TOrderedWord& word : *order)
            if (in[word.Index] & 1) lines.push_back("w" + std::to_string(word.Index));
        return lines;
    };
    const auto shown = [](const TSortedLines& list) {
        std::vector<std::string> lines;
        for (int row = 0; row < list.Count(); ++row) lines.push_back(list.Line(row));
        return lines;
    };
    TSortedLines list;
    list.ReserveWords(Count);
    EXPECT_TRUE(list.SetWords(order, in, 1));
    EXPECT_EQ(shown(list), expected());
    EXPECT_FALSE(list.SetWords(order, in, 1)) << "the same lines again";
    in[(*order)[Count - 1].Index] ^= 1;
    in[(*order)[40000].Index] ^= 1;
    EXPECT_TRUE(list.SetWords(order, in, 1));
    EXPECT_EQ(shown(list), expected());
    // A search reads the words through the lines' places.
    const std::vector<std::string> lines = expected();
    const auto firstWith = [&](char c, std::size_t from) {
        for (std::size_t row = from; row < lines.size(); ++row)
            if (lines[row][1] == c) return static_cast<int>(row);
        return -1;
    };
    for (const std::size_t from : {std::size_t{0}, lines.size() / 2})
        EXPECT_EQ(
            list.FindCharacter(static_cast<int>(from), 1, "7", Platform::TextEncoding::CodePage),
            firstWith('7', from));
    // Less room than the lines need: the list holds the first of them, and takes no memory.
    TSortedLines small;
    small.ReserveWords(10);
    small.SetWords(order, in, 1);
    EXPECT_EQ(shown(small), std::vector<std::string>(lines.begin(), lines.begin() + 10));
    VocEngine::ClearVocabulary();
}

}  // namespace
