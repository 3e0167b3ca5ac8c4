// The CSV/TSV reader (RFC 4180 quotes, BOM, every line end) on hostile bytes.
#include "TableReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::CheckTableReader(data, size, Exchange::TFormat::Csv);
}
