/*
 * Answers name and extension lookups from one table of formats, in both directions, and holds the
 * dialog filters, which repeat the extensions and so must change along with the table.
 */
#include <QFileInfo>

#include "exchange/Exchange.h"

namespace Exchange {

namespace {
struct TFormatInfo {
    TFormat Format;
    const char* Name;
    const char* Extension;
};
constexpr TFormatInfo Formats[] = {
    {TFormat::Kvtml, "kvtml", "kvtml"},
    {TFormat::Csv, "csv", "csv"},
    {TFormat::Tsv, "tsv", "tsv"},
    {TFormat::Anki, "anki", "txt"},
};
}  // namespace

const char* const ExportFilter =
    "KVTML (KWordQuiz, Parley)|*.kvtml|CSV, comma-separated|*.csv|TSV, tab-separated|*.tsv|"
    "Anki notes in plain text|*.txt";
const char* const ImportFilter =
    "Words of other programs|*.kvtml;*.csv;*.tsv;*.txt|KVTML (KWordQuiz, Parley)|*.kvtml|"
    "CSV, comma-separated|*.csv|TSV, tab-separated|*.tsv|Anki notes in plain text|*.txt";

// The enum's value is the index, so the rows of Formats must stand in the order of TFormat: Tsv is
// 2 and finds the third row.
const char* FormatName(TFormat format) { return Formats[static_cast<int>(format)].Name; }
const char* FormatExtension(TFormat format) { return Formats[static_cast<int>(format)].Extension; }

std::optional<TFormat> FormatNamed(std::string_view name) {
    for (const TFormatInfo& info : Formats)
        if (name == info.Name) return info.Format;
    return std::nullopt;
}

std::optional<TFormat> FormatOfFile(const std::string& path) {
    // suffix() is what follows the last dot: "a.b.CSV" gives "csv".
    const QString suffix = QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower();
    for (const TFormatInfo& info : Formats)
        if (suffix == QLatin1String(info.Extension)) return info.Format;
    return std::nullopt;
}

int TTable::Columns() const {
    // A row longer than the header counts too: 2 names and a row of 3 fields give 3.
    std::size_t columns = std::max(Header.size(), Roles.size());
    for (const auto& row : Rows) columns = std::max(columns, row.size());
    return static_cast<int>(columns);
}

}  // namespace Exchange
