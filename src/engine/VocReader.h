#pragma once
// The vocabulary reader as the engine's tests reach it: the file's bytes handed over in chunks
// of `pieceSize` bytes, as a load reads them, so that records cut anywhere can be checked.
#include <string_view>

#include "engine/VocEngine.h"

namespace VocEngine {

bool ParseVocabularyInPieces(std::string_view bytes, std::size_t pieceSize, TVocabulary& words,
                             Platform::TextEncoding* encoding = nullptr);

}  // namespace VocEngine
