#pragma once
// The expression of the word entry dialog: equivalents with optional pronunciations and
// notes in one line, such as "Haus [haus] /building/; Heim (haim)".
#include <cstdint>
#include <string>

#include "engine/VocEngine.h"

namespace ExpressionParser {

// One entry per equivalent, in the order written, each of the language `Lang`. A faulty
// expression is reported in message boxes and gives an empty list.
VocEngine::TVocabulary ParseExpression(const std::string& Expression, std::uint8_t Lang);

// Whether the character may stand inside an equivalent's text, pronunciation or note.
bool IsTextCharacter(unsigned char c);

}  // namespace ExpressionParser
