#pragma once
// What every import reader must keep on hostile bytes, besides not crashing: a refusal says why
// and gives no rows; every row it gives knows its line, lines only grow; planning the import of
// what it read into a vocabulary changes nothing and names only rows that are there.
#include <string_view>

#include "FuzzSupport.h"
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"

namespace Fuzz {

inline int CheckTableReader(const std::uint8_t* data, std::size_t size, Exchange::TFormat format) {
    Boxes();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Exchange::TTable table;
    std::string error;
    const Exchange::TOutcome read = Exchange::ParseTable(bytes, format, table, error);
    FUZZ_REQUIRE(read != Exchange::TOutcome::Cancelled);
    if (read == Exchange::TOutcome::Failed) {
        FUZZ_REQUIRE(!error.empty() && table.Rows.empty());
        return 0;
    }
    FUZZ_REQUIRE(table.RowLines.size() == table.Rows.size());
    // Several KVTML entries may stand on one line.
    for (std::size_t r = 1; r < table.RowLines.size(); ++r)
        FUZZ_REQUIRE(table.RowLines[r - 1] <= table.RowLines[r]);
    FUZZ_REQUIRE(static_cast<int>(table.Roles.size()) <= table.Columns());
    // Within the bounds: columns, and fields for the bytes read.
    FUZZ_REQUIRE(table.Columns() <= Exchange::MostColumns);
    std::size_t fields = 0;
    for (const auto& row : table.Rows) fields += row.size();
    FUZZ_REQUIRE(fields * sizeof(QString) <= 32 * size + (std::size_t{64} << 20));
    for (const Exchange::TUnstorable& field : table.LeftOut)
        FUZZ_REQUIRE(field.Row >= 1 && field.Row <= static_cast<std::int64_t>(table.Rows.size()));
    VocEngine::ClearVocabulary();
    VocEngine::LangSet = VocEngine::TLangSet();
    Exchange::TPlan plan;
    FUZZ_REQUIRE(Exchange::PlanImport(table, plan) == Exchange::TOutcome::Done);
    FUZZ_REQUIRE(VocEngine::WordCount == 0 && VocEngine::LangIdOf("") == 0);
    for (const Exchange::TUnstorable& field : plan.Unstorable)
        FUZZ_REQUIRE(field.Row >= 1 && field.Row <= static_cast<std::int64_t>(table.Rows.size()));
    FUZZ_REQUIRE(Boxes().boxes.empty());
    return 0;
}

}  // namespace Fuzz
