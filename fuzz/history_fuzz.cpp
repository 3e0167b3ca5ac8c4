// The answer history read from hostile bytes: a file is taken whole or not at all, what is
// taken is written back byte for byte, and one that is not taken is kept aside, never lost,
// before the next answer replaces it.
#include "FuzzSupport.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "teacher/AnswerHistory.h"

namespace {

using namespace AnswerHistory;

int FixToday() {
    Platform::SetTodayForTests(Platform::DayNumber(2026, 12, 15));
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int init = FixToday();
    (void)init;
    const std::string input(reinterpret_cast<const char*>(data), size);

    const TAnswers before = {{1, 2, 3, false}};
    TAnswers parsed = before;
    const TProblem problem = ParseHistory(input, parsed);
    if (problem == TProblem::None) {
        FUZZ_REQUIRE(parsed.size() == (size - HeaderSize) / RecordSize);
        FUZZ_REQUIRE(HistoryBytes(parsed) == input);
    } else {
        FUZZ_REQUIRE(parsed == before);
    }

    if (!Fuzz::ThroughFile(data, size)) return 0;
    auto& boxes = Fuzz::Boxes().boxes;
    Fuzz::ScratchFolder();
    VocEngine::VocSettings.SetVocFileName("words.voc");
    Fuzz::PutFile("words.voc.history", data, size);
    ClearAnswerHistory();
    const bool taken = problem == TProblem::None;
    FUZZ_REQUIRE(Answers() == (taken ? parsed : TAnswers{}));
    FUZZ_REQUIRE(State() == (taken       ? TState::Read
                             : size == 0 ? TState::NoFile
                                         : TState::Unreadable));
    FUZZ_REQUIRE(boxes.empty());
    FUZZ_REQUIRE(Fuzz::FileBytes("words.voc.history") == input);

    RecordAnswer(7, true, 100);
    TAnswers expected = taken ? parsed : TAnswers{};
    expected.push_back({Platform::Today(), 7, 100, true});
    FUZZ_REQUIRE(Fuzz::FileBytes("words.voc.history") == HistoryBytes(expected));
    if (taken || size == 0) {
        FUZZ_REQUIRE(boxes.empty());
    } else {
        FUZZ_REQUIRE(boxes.size() == 1 && Fuzz::SaysKeptAside(boxes[0], "words.voc.history"));
        FUZZ_REQUIRE(Fuzz::TakeKeptAside("words.voc.history") == input);
    }
    ClearAnswerHistory();
    return 0;
}
