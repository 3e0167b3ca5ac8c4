#pragma once
// The one gate for every text that enters the program's data (the word table, the language
// set, the task list, the notebook), whatever window or paste it comes from. A text either
// passes whole or is refused whole: nothing is cut or replaced on its way to a file.
#include <QString>
#include <optional>
#include <string>

namespace Platform {

enum class TextKind {
    Plain,           // anything the code page can hold
    VocabularyText,  // what the open vocabulary's encoding can hold (TextEncoding.h), but
                     // none of U+0000..U+0008, the vocabulary file's record and field marks
};

// The first character of `text` that cannot be stored as this kind of text, judged per code
// point: a surrogate pair is its code point, a lone surrogate is refused as itself. Nothing
// when the whole text may be stored.
std::optional<char32_t> RefusedCharacter(const QString& text, TextKind kind);

// The character as the boxes name it: "U+" and at least four upper-case hex digits.
std::string CodePointText(char32_t c);

// What the learner is told when a typed key or a paste was refused for this character.
std::string RefusalMessage(char32_t c);

}  // namespace Platform
