// The reader of Anki's notes in plain text (its # header lines) on hostile bytes.
#include "TableReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::CheckTableReader(data, size, Exchange::TFormat::Anki);
}
