// The reader of Anki's notes in plain text (its # header lines) on hostile bytes. Besides not
// crashing: every row it gives holds a word and knows its line, lines only grow, and planning the
// import of what it read into a vocabulary changes nothing.
#include <string_view>

#include "FuzzSupport.h"
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Boxes();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Exchange::TTable table;
    std::string error;
    const Exchange::TOutcome read =
        Exchange::ParseTable(bytes, Exchange::TFormat::Anki, table, error);
    FUZZ_REQUIRE(read != Exchange::TOutcome::Cancelled);
    if (read == Exchange::TOutcome::Failed) {
        FUZZ_REQUIRE(!error.empty() && table.Rows.empty());
        return 0;
    }
    FUZZ_REQUIRE(table.RowLines.size() == table.Rows.size());
    for (std::size_t r = 1; r < table.RowLines.size(); ++r)
        FUZZ_REQUIRE(table.RowLines[r - 1] < table.RowLines[r]);
    FUZZ_REQUIRE(static_cast<int>(table.Roles.size()) <= table.Columns());
    VocEngine::ClearVocabulary();
    VocEngine::LangSet = VocEngine::TLangSet();
    Exchange::TPlan plan;
    FUZZ_REQUIRE(Exchange::PlanImport(table, plan) == Exchange::TOutcome::Done);
    FUZZ_REQUIRE(VocEngine::WordCount == 0 && VocEngine::LangIdOf("") == 0);
    for (const Exchange::TUnstorable& field : plan.Unstorable)
        FUZZ_REQUIRE(field.Row >= 1 && field.Row <= static_cast<std::int64_t>(table.Rows.size()));
    FUZZ_REQUIRE(Fuzz::Boxes().boxes.empty());
    return 0;
}
