// The KVTML 2.0 reader (QXmlStreamReader with the entity limit) on hostile bytes.
#include "TableReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::CheckTableReader(data, size, Exchange::TFormat::Kvtml);
}
