// The vocabulary file reader on hostile bytes. Besides not crashing: the file read in pieces
// (as it is loaded) gives the same table wherever the pieces are cut, and a table that loads
// saves to bytes that load to the same table.
#include <string_view>

#include "FuzzSupport.h"
#include "engine/VocEngine.h"
#include "engine/VocReader.h"

namespace {

using VocEngine::TVocabulary;
using VocEngine::TVocWord;

bool SameWord(const TVocWord& a, const TVocWord& b) {
    if (a.Word != b.Word || a.Pron != b.Pron || a.Id != b.Id || a.Equls != b.Equls ||
        a.Score != b.Score || a.Lang != b.Lang)
        return false;
    for (std::size_t k = 0; k < a.Equls.size(); ++k)
        if (VocEngine::NoteOf(a, k) != VocEngine::NoteOf(b, k)) return false;
    return true;
}

bool SameTable(const TVocabulary& a, const TVocabulary& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameWord(a[i], b[i])) return false;
    return true;
}

// A text read from the file stops at the first byte below 09, so it never holds one.
bool PlainText(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x09) return false;
    return true;
}

// What saving the table writes; the table is lent to the engine and given back.
std::string Saved(TVocabulary& table) {
    VocEngine::Vocabulary.swap(table);
    VocEngine::WordCount = static_cast<std::int32_t>(VocEngine::Vocabulary.size());
    std::string bytes = VocEngine::VocabularyBytes();
    VocEngine::Vocabulary.swap(table);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Boxes();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TVocabulary loaded;
    Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
    const bool read = VocEngine::ParseVocabulary(bytes, loaded, &encoding);
    // A piece size by input, from one byte (which cuts every record and the header) up.
    TVocabulary inPieces;
    FUZZ_REQUIRE(VocEngine::ParseVocabularyInPieces(bytes, 1 + size % 61, inPieces) == read);
    FUZZ_REQUIRE(SameTable(loaded, inPieces));
    if (!read) {
        FUZZ_REQUIRE(loaded.empty());
        return 0;
    }
    for (const TVocWord& w : loaded) {
        FUZZ_REQUIRE(PlainText(w.Word) && PlainText(w.Pron));
        FUZZ_REQUIRE(w.Notes.empty() || w.Notes.size() == w.Equls.size());
        for (const std::string_view note : w.Notes) FUZZ_REQUIRE(PlainText(note));
    }
    // Saved under the header it was read with, whichever of the two.
    Platform::SetVocabularyEncoding(encoding);
    const std::string saved = Saved(loaded);
    TVocabulary reloaded;
    Platform::TextEncoding reread = Platform::TextEncoding::CodePage;
    FUZZ_REQUIRE(VocEngine::ParseVocabulary(saved, reloaded, &reread));
    FUZZ_REQUIRE(reread == encoding && saved.compare(0, 15, bytes.substr(0, 15)) == 0);
    FUZZ_REQUIRE(SameTable(loaded, reloaded));
    FUZZ_REQUIRE(Fuzz::Boxes().boxes.empty());
    return 0;
}
