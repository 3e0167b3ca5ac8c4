// Undo and redo of the learner's actions on the word table: random actions on random
// vocabularies through the engine calls the windows make, taken back and done again against a
// model that keeps a copy of the table after each action; the fields an undo must leave alone;
// what forgets the history; and running out of memory at each allocation.
#include "engine/History.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineTestUtil.h"
#include "engine/VocEngine.h"
#include "platform/Dialogs.h"
#include "platform/FailingAllocation.h"
#include "platform/Guard.h"
#include "platform/Random.h"
#include "support/ScriptedUser.h"
#include "teacher/Teacher.h"

namespace {

using namespace VocEngine;

// Everything an undo must give back: every field of every word in table order (the notes as
// they are stored, not only as they read), and both counters.
struct TTableState {
    std::vector<std::string> words;
    std::int32_t count = 0;
    std::int32_t next = 0;
    bool operator==(const TTableState&) const = default;
};

TTableState StateNow() {
    TTableState s;
    for (const TVocWord& w : Vocabulary) {
        std::string d = EngineTest::Describe(w) + " notes:" + std::to_string(w.Notes.size());
        for (const TWordText& note : w.Notes) d += "[" + note + "]";
        s.words.push_back(std::move(d));
    }
    s.count = WordCount;
    s.next = NextId;
    return s;
}

std::string Shown(const TTableState& s) {
    std::string d = "count " + std::to_string(s.count) + ", next " + std::to_string(s.next);
    for (const std::string& w : s.words) d += "\n  " + w;
    return d;
}

// The id index answers as a scan of the table from its start would, for the ids of the words
// and for those of words taken back (the random tables' ids lie below 100).
void ExpectIdsFound() {
    for (std::int32_t id = -1; id < 100; ++id) {
        std::int32_t first = -1;
        for (std::size_t i = 0; i < Vocabulary.size() && first < 0; ++i)
            if (Vocabulary[i].Id == id) first = static_cast<std::int32_t>(i);
        EXPECT_EQ(IndexOfId(id), first) << "id " << id;
    }
}

// The learner answering the note question of AddEquls at random.
class RandomAnswers final : public Platform::Dialogs {
  public:
    explicit RandomAnswers(std::mt19937& rng) : rng_(rng) { Platform::SetDialogs(this); }
    ~RandomAnswers() override { Platform::SetDialogs(nullptr); }
    void Information(const std::string& text) override { ADD_FAILURE() << "box: " << text; }
    bool Question(const std::string&) override { return rng_() % 2 == 0; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void GeneralError(const std::string& message) override { ADD_FAILURE() << message; }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }

  private:
    std::mt19937& rng_;
};

constexpr std::uint8_t E = 'E', G = 'G', Uni = UniversalLang;

// Few short texts, so that actions often meet words that exist; bytes of the code page beyond
// ASCII, a blank and a tab among them.
std::string RandomText(std::mt19937& rng) {
    static const char* const pieces[] = {"a", "b", "\xE8", " ", "\t", "dom"};
    std::string text = pieces[rng() % 6];
    if (rng() % 3 == 0) text += pieces[rng() % 6];
    return text;
}
std::string MaybeText(std::mt19937& rng) {
    return rng() % 2 == 0 ? std::string() : RandomText(rng) + " | x";
}
std::uint8_t RandomLang(std::mt19937& rng) {
    static const std::uint8_t langs[] = {E, G, G, Uni};
    return langs[rng() % 4];
}

// A vocabulary as a file may hold one: ids in any order (now and then one twice), links to
// ids no word carries, notes on some links, scores anywhere from new to hidden.
void RandomVocabulary(std::mt19937& rng) {
    TVocabulary words(rng() % 12);
    for (TVocWord& w : words) {
        w.Word = RandomText(rng);
        w.Pron = MaybeText(rng);
        w.Id = static_cast<std::int32_t>(1 + rng() % 30);
        w.Lang = RandomLang(rng);
        w.Score = static_cast<std::uint8_t>(rng() % 4 == 0 ? 255 : rng() % 8);
        const std::size_t links = rng() % 4;
        for (std::size_t k = 0; k < links; ++k)
            w.Equls.push_back(static_cast<std::int32_t>(1 + rng() % 34));
        if (links > 0 && rng() % 2 == 0)
            for (std::size_t k = 0; k < links; ++k) w.Notes.push_back(MaybeText(rng));
    }
    Vocabulary.swap(words);
    WordCount = static_cast<std::int32_t>(Vocabulary.size());
    NextId = NextFreeId();
    TableReplaced();
}

// A text of the table now and then, so that lookups find something.
std::string TextToSeek(std::mt19937& rng, std::uint8_t& lang) {
    lang = RandomLang(rng);
    if (Vocabulary.empty() || rng() % 4 == 0) return RandomText(rng);
    const TVocWord& w = Vocabulary[rng() % Vocabulary.size()];
    if (rng() % 2 == 0) lang = w.Lang;
    return w.Word.str();
}

// The actions, each through the calls its window makes, in a step of its kind.
TStepKind Act(std::mt19937& rng) {
    const auto kind = static_cast<TStepKind>(rng() % 7);
    std::uint8_t lang = 0;
    switch (kind) {
        case TStepKind::Add: {  // the word entry dialog's Add
            const TUndoStep step(kind);
            const std::string text = TextToSeek(rng, lang);
            std::int32_t id = 0;
            std::int32_t index = FindWord(text, lang, id);
            if (index < 0) index = AddWord(text, lang, MaybeText(rng), {}, id, {});
            const TEquls back{id};
            const TNotes backNotes{std::string()};
            TEquls ids;
            TNotes notes;
            for (std::size_t k = rng() % 4; k > 0; --k) {
                std::uint8_t equLang = 0;
                const std::string equ = TextToSeek(rng, equLang);
                std::int32_t equId = 0;
                const std::int32_t at = FindWord(equ, equLang, equId);
                if (at < 0)
                    AddWord(equ, equLang, MaybeText(rng), back, equId, backNotes);
                else
                    AddEquls(at, back, backNotes);
                ids.push_back(equId);
                notes.push_back(MaybeText(rng));
            }
            AddEquls(index, ids, notes);
            break;
        }
        case TStepKind::Modify: {  // "&Modify", with a note typed for one of the links
            const std::string orig = TextToSeek(rng, lang);
            std::int32_t id = 0;
            const std::int32_t index = FindWord(orig, lang, id);
            const std::string note = MaybeText(rng);
            const TUndoStep step(kind);
            ModifyWord(orig, rng() % 3 == 0 ? orig : RandomText(rng), MaybeText(rng), lang,
                       RandomLang(rng));
            if (index >= 0 && !note.empty()) {
                NoteWordChange(index);
                TVocWord& w = Vocabulary[static_cast<std::size_t>(index)];
                if (w.Notes.size() < w.Equls.size()) w.Notes.resize(w.Equls.size());
                if (!w.Notes.empty()) w.Notes.Set(rng() % w.Notes.size(), note);
            }
            break;
        }
        case TStepKind::CutEqu: {  // "Cut e." of one of the word's equivalents
            const std::string text = TextToSeek(rng, lang);
            std::int32_t id = 0;
            const std::int32_t index = FindWord(text, lang, id);
            std::string equ = RandomText(rng);
            std::uint8_t equLang = RandomLang(rng);
            if (index >= 0 && !Vocabulary[index].Equls.empty()) {
                const TEquls& links = Vocabulary[index].Equls;
                const std::int32_t at = IndexOfId(links[rng() % links.size()]);
                if (at >= 0) {
                    equ = Vocabulary[at].Word;
                    equLang = Vocabulary[at].Lang;
                }
            }
            const TUndoStep step(kind);
            CutEqu(text, lang, equ, equLang);
            break;
        }
        case TStepKind::Hide: {
            const std::string text = TextToSeek(rng, lang);
            const TUndoStep step(kind);
            HideWord(text, lang);
            break;
        }
        case TStepKind::Refresh: {
            const std::string text = TextToSeek(rng, lang);
            const TUndoStep step(kind);
            RefreshWord(text, lang);
            break;
        }
        case TStepKind::ClearScores: {
            const TUndoStep step(kind);
            Teacher::ClearAllScores();
            break;
        }
        case TStepKind::TeacherHide: {  // a word asked, then hidden from the equivalents window
            Teacher::SelectNextWord();
            const TUndoStep step(kind);
            Teacher::HideAskedWord();
            break;
        }
    }
    return kind;
}

class History : public ::testing::Test {
  protected:
    History() {
        ClearVocabulary();
        Teacher::ClearTeacher();
    }
    ~History() override {
        ClearVocabulary();
        Teacher::ClearTeacher();
    }
};

// The model: the table after each kept step, and the kind of that step.
struct TModel {
    std::vector<TTableState> states;
    std::vector<TStepKind> kinds;  // kinds[i] led from states[i] to states[i + 1]
    std::size_t at = 0;

    void Acted(TStepKind kind) {
        TTableState now = StateNow();
        // A step that changed nothing is not kept, and leaves what can be redone.
        if (now == states[at]) return;
        states.resize(at + 1);
        kinds.resize(at);
        states.push_back(std::move(now));
        kinds.push_back(kind);
        ++at;
    }
};

void RunSequence(std::uint32_t seed) {
    std::mt19937 rng(seed);
    RandomAnswers answers(rng);
    Platform::SeedRandom(seed);
    ClearVocabulary();
    Teacher::ClearTeacher();
    RandomVocabulary(rng);
    const std::string original = VocabularyBytes();
    TModel model;
    model.states.push_back(StateNow());

    for (std::size_t n = 1 + rng() % 20; n > 0; --n) model.Acted(Act(rng));
    const TTableState last = StateNow();

    // Undoing all gives the original table, and the original bytes once saved.
    for (std::size_t i = model.at; i > 0; --i) {
        const std::optional<TStepKind> kind = UndoStep();
        ASSERT_TRUE(kind.has_value()) << "undo " << i;
        EXPECT_EQ(*kind, model.kinds[i - 1]);
    }
    EXPECT_FALSE(UndoStep().has_value()) << "more steps taken back than were made";
    EXPECT_EQ(StateNow(), model.states[0]) << Shown(StateNow()) << "\n" << Shown(model.states[0]);
    EXPECT_EQ(VocabularyBytes(), original);
    ExpectIdsFound();

    // Redoing all gives the table of the sequence.
    for (std::size_t i = 0; i < model.at; ++i) ASSERT_TRUE(RedoStep().has_value()) << "redo " << i;
    EXPECT_FALSE(RedoStep().has_value());
    EXPECT_EQ(StateNow(), last) << Shown(StateNow()) << "\n" << Shown(last);
    ExpectIdsFound();

    // Undo, redo and new actions in random order.
    for (int i = 0; i < 40 && !::testing::Test::HasFailure(); ++i) {
        switch (rng() % 3) {
            case 0: {
                const std::optional<TStepKind> kind = UndoStep();
                ASSERT_EQ(kind.has_value(), model.at > 0) << "move " << i;
                if (kind) {
                    EXPECT_EQ(*kind, model.kinds[--model.at]);
                }
                break;
            }
            case 1: {
                const std::optional<TStepKind> kind = RedoStep();
                ASSERT_EQ(kind.has_value(), model.at + 1 < model.states.size()) << "move " << i;
                if (kind) {
                    EXPECT_EQ(*kind, model.kinds[model.at++]);
                }
                break;
            }
            default:
                model.Acted(Act(rng));
        }
        EXPECT_EQ(StateNow(), model.states[model.at]) << "move " << i << "\n"
                                                      << Shown(StateNow()) << "\n"
                                                      << Shown(model.states[model.at]);
        EXPECT_EQ(CanUndo(), model.at > 0);
        EXPECT_EQ(CanRedo(), model.at + 1 < model.states.size());
    }
    ExpectIdsFound();
}

TEST_F(History, RandomActionsTakenBackAndDoneAgainMatchTheModel) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunSequence(seed);
        if (HasFailure()) break;
    }
}

// An undo puts back only what its step changed: a score the Teacher raised after an exact
// answer, outside any step, stays whatever is taken back around it.
TEST_F(History, OnlyTheFieldsOfTheStepComeBack) {
    ScriptedUser user;
    std::int32_t id = 0;
    AddWord("house", E, "", {}, id, {});
    AddWord("Haus", G, "", {}, id, {});
    {
        const TUndoStep step(TStepKind::Modify);
        ModifyWord("house", "home", "hoom", E, G);
    }
    {
        const TUndoStep step(TStepKind::Hide);
        HideWord("Haus", G);
    }
    Vocabulary[0].Score = 3;  // the Teacher's exact answers
    ASSERT_EQ(UndoStep(), TStepKind::Hide);
    ASSERT_EQ(UndoStep(), TStepKind::Modify);
    EXPECT_EQ(EngineTest::Describe(Vocabulary[0]), "house//1/69/3");
    EXPECT_EQ(EngineTest::Describe(Vocabulary[1]), "Haus//2/71/0");
    ASSERT_EQ(RedoStep(), TStepKind::Modify);
    EXPECT_EQ(EngineTest::Describe(Vocabulary[0]), "home/hoom/1/71/3");

    // "Clear Score of all" taken back gives each word its score from before the clearing, and
    // done again clears every score, the ones raised since too.
    Vocabulary[1].Score = 7;
    {
        const TUndoStep step(TStepKind::ClearScores);
        Teacher::ClearAllScores();
    }
    Vocabulary[1].Score = 1;
    ASSERT_EQ(UndoStep(), TStepKind::ClearScores);
    EXPECT_EQ(Vocabulary[0].Score, 3);
    EXPECT_EQ(Vocabulary[1].Score, 7);
    ASSERT_EQ(RedoStep(), TStepKind::ClearScores);
    EXPECT_EQ(Vocabulary[0].Score, 0);
    EXPECT_EQ(Vocabulary[1].Score, 0);
}

TEST_F(History, StepsThatChangeNothingAreNotKeptAndChangesOutsideStepsAreNot) {
    ScriptedUser user;
    std::int32_t id = 0;
    AddWord("house", E, "", {}, id, {});
    EXPECT_FALSE(CanUndo()) << "a word added outside a step";
    {
        const TUndoStep step(TStepKind::Hide);
        HideWord("nothing", E);
    }
    EXPECT_FALSE(CanUndo()) << "a step that found no word";
    {
        const TUndoStep step(TStepKind::Hide);
        HideWord("house", E);
    }
    ASSERT_TRUE(CanUndo());
    ASSERT_TRUE(UndoStep().has_value());
    {
        const TUndoStep step(TStepKind::Refresh);
        RefreshWord("nothing", E);
    }
    EXPECT_TRUE(CanRedo()) << "an empty step leaves what can be done again";
    {
        const TUndoStep step(TStepKind::Refresh);
        RefreshWord("house", E);
    }
    EXPECT_FALSE(CanRedo()) << "a new step ends what could be done again";
    EXPECT_EQ(UndoStep(), TStepKind::Refresh);
    EXPECT_FALSE(CanUndo());
}

// Nested steps are one: the outer action is taken back whole.
TEST_F(History, AStepInsideAStepBelongsToIt) {
    ScriptedUser user;
    std::int32_t id = 0;
    {
        const TUndoStep outer(TStepKind::Add);
        AddWord("a", E, "", {}, id, {});
        EXPECT_FALSE(UndoStep().has_value()) << "no undo while a step is open";
        const TUndoStep inner(TStepKind::Hide);
        HideWord("a", E);
    }
    EXPECT_EQ(UndoStep(), TStepKind::Add);
    EXPECT_EQ(WordCount, 0);
    EXPECT_FALSE(CanUndo());
}

// The history belongs to the table it was made on: emptied, replaced or loaded, nothing before
// can be taken back; a table that no longer ends with a step's words is not touched.
TEST_F(History, AnotherTableForgetsTheHistory) {
    ScriptedUser user;
    const auto addOne = [] {
        const TUndoStep step(TStepKind::Add);
        std::int32_t id = 0;
        AddWord("a", E, "", {}, id, {});
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool undoFinds;  // whether an undo is there to be refused
    };
    const Case cases[] = {
        {"ClearVocabulary", [] { ClearVocabulary(); }, false},
        {"TableReplaced", [] { TableReplaced(); }, false},
        {"LoadVocabulary of a file that is not there",
         [&user] {
             const TVocSettings settings = VocSettings;
             VocSettings.SetVocFileName("/nonexistent/words.voc");
             user.ExpectInformation("Vocabulary file not exist");
             LoadVocabulary();
             VocSettings = settings;
         },
         false},
        {"a word added outside a step",
         [] {
             std::int32_t id = 0;
             AddWord("b", E, "", {}, id, {});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearVocabulary();
        addOne();
        addOne();
        ASSERT_TRUE(CanUndo());
        c.change();
        const TTableState before = StateNow();
        EXPECT_EQ(CanUndo(), c.undoFinds);
        EXPECT_FALSE(UndoStep().has_value());
        EXPECT_EQ(StateNow(), before);
        EXPECT_FALSE(CanUndo());
    }
    // Replaced while a step is open: that step is not kept either.
    ClearVocabulary();
    {
        const TUndoStep step(TStepKind::Add);
        std::int32_t id = 0;
        AddWord("a", E, "", {}, id, {});
        TableReplaced();
        AddWord("b", E, "", {}, id, {});
    }
    EXPECT_FALSE(CanUndo());
}

// The Teacher keeps the index of the word it asks: a word taken back from the end of the table
// is neither read nor changed, and once done again it is the asked word again.
TEST_F(History, TheTeacherNeverUsesAWordTakenBack) {
    ScriptedUser user;
    Platform::SeedRandom(7u);
    {
        const TUndoStep step(TStepKind::Add);
        std::int32_t id = 0;
        AddWord("cat", E, "", {}, id, {});
        AddWord("Katze", G, "", {1}, id, {""});
        AddEquls(0, {2}, {"f."});
    }
    Vocabulary[1].Score = HiddenScore;  // only cat can be asked
    ASSERT_TRUE(Teacher::SelectNextWord().Chosen);
    ASSERT_EQ(Teacher::CurrentWord, 0);

    ASSERT_EQ(UndoStep(), TStepKind::Add);
    EXPECT_FALSE(Teacher::AskingWord());
    const Teacher::TCheck refused = Teacher::CheckAnswer("Katze");
    EXPECT_FALSE(refused.Checked);
    EXPECT_EQ(refused.Message, "No equivalent assigned to this word: Katze");
    Teacher::HideAskedWord();
    EXPECT_EQ(WordCount, 0);

    ASSERT_EQ(RedoStep(), TStepKind::Add);
    const Teacher::TCheck check = Teacher::CheckAnswer("Katze");
    Teacher::RecordAnswer(check);
    EXPECT_TRUE(check.Exact);
    EXPECT_EQ(check.EqulsLines, std::vector<std::string>{"Katze (f.)"});
    EXPECT_EQ(Vocabulary[0].Score, 1);

    ASSERT_EQ(UndoStep(), TStepKind::Add);
    EXPECT_FALSE(Teacher::SelectNextWord().Chosen) << "an empty table";
}

// Out-of-memory boxes counted; any other box fails the test.
class OutOfMemoryBoxes final : public Platform::Dialogs {
  public:
    OutOfMemoryBoxes() { Platform::SetDialogs(this); }
    ~OutOfMemoryBoxes() override { Platform::SetDialogs(nullptr); }
    void Information(const std::string& text) override {
        EXPECT_EQ(text, "Out of memory");
        ++shown;
    }
    bool Question(const std::string& text) override {
        ADD_FAILURE() << text;
        return false;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void GeneralError(const std::string& message) override { ADD_FAILURE() << message; }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }
    int shown = 0;
};

// Without memory an undo or a redo is not done at all, says so, and can be done once memory
// is back; an action whose recording runs out of memory still happens, and then nothing
// before it can be taken back rather than something taken back wrong.
TEST_F(History, RunningOutOfMemoryLeavesNothingHalfDone) {
    if (!FailingAllocation::Usable()) GTEST_SKIP() << "no failing allocations in this build";
    OutOfMemoryBoxes boxes;
    const std::string longText(64, 'w');  // kept outside the string object
    const auto prepare = [&] {
        ClearVocabulary();
        std::int32_t id = 0;
        AddWord(longText, E, longText, {}, id, {});
        const TUndoStep step(TStepKind::Add);
        for (int i = 0; i < 20; ++i) AddWord(longText + char('a' + i), G, "", {1}, id, {longText});
        AddEquls(0, {2, 3, 4, 5, 6}, {longText, "", "x", "", longText});
    };
    prepare();
    const TTableState added = StateNow();
    ASSERT_TRUE(UndoStep().has_value());
    const TTableState taken = StateNow();

    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<std::optional<TStepKind>()> run;
        const TTableState* after;
    };
    const Case cases[] = {
        {"undo", [&] { prepare(); }, [] { return UndoStep(); }, &taken},
        {"redo into a table with no room left",
         [&] {
             prepare();
             UndoStep();
             Vocabulary.shrink_to_fit();
         },
         [] { return RedoStep(); }, &added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTableState before;
        int boxesBefore = 0;
        const std::size_t failures = FailingAllocation::EachAllocationFailing(
            [&] {
                c.setUp();
                before = StateNow();
                boxesBefore = boxes.shown;
            },
            [&] { c.run(); },
            [&](std::size_t n) {
                SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
                EXPECT_EQ(boxes.shown, boxesBefore + 1);
                EXPECT_EQ(StateNow(), before);
                ASSERT_TRUE(c.run().has_value()) << "memory is back";
                EXPECT_EQ(StateNow(), *c.after);
                ExpectIdsFound();
            });
        EXPECT_GT(failures, 0u);
    }

    // A Modify whose recording, or whose change, fails at one allocation or another: taking
    // back what can be gives the tables the steps knew, or nothing can be taken back.
    FailingAllocation::EachAllocationFailing(
        [&] { prepare(); },
        [&] {
            Platform::Guarded([&] {
                const TUndoStep step(TStepKind::Modify);
                ModifyWord(longText, longText + "!", "p", E, G);
            })();
        },
        [&](std::size_t n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
            const TTableState now = StateNow();
            std::vector<TTableState> seen;
            while (UndoStep().has_value()) seen.push_back(StateNow());
            if (seen.empty()) {
                EXPECT_FALSE(CanUndo());
                EXPECT_EQ(StateNow(), now);
                return;
            }
            ASSERT_LE(seen.size(), 2u);
            EXPECT_EQ(seen.back(), taken);
            if (seen.size() == 2)
                EXPECT_EQ(seen.front(), added) << "the Modify taken back";
            else
                EXPECT_EQ(now, added) << "a Modify that changed nothing is no step";
        });
}

}  // namespace
