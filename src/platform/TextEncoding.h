#pragma once
// How a vocabulary keeps its texts: in the program's code page (the classic file) or in UTF-8
// (a vocabulary in any script). The words, pronunciations and notes of the open vocabulary
// follow its encoding everywhere they are shown, typed, compared or stored; every other text
// of the program (language names, tasks, the notebook, settings) stays in the code page.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class TextEncoding : std::uint8_t { CodePage, Utf8 };

// The open vocabulary's; the engine sets it whenever it opens, makes or converts one.
TextEncoding VocabularyEncoding();
void SetVocabularyEncoding(TextEncoding encoding);

QString Decode(std::string_view bytes, TextEncoding encoding);
// Characters the encoding cannot hold become '?' (the gate refuses them before this).
std::string Encode(const QString& text, TextEncoding encoding);

// A text of the open vocabulary inside a message, which is code-page text: as it stands in a
// classic vocabulary. From one for any script, in the code page when it holds every character;
// otherwise the text travels whole as UTF-8 between the bytes 01 and 02, which no code-page
// text holds, and MessageText shows it as it is.
std::string InMessage(const std::string& vocabularyText);
// The same for a name of the system (a file, a folder, a computer) inside a message.
std::string NameInMessage(const QString& name);
// A message as the learner reads it: its code-page text, with the texts InMessage quoted.
QString MessageText(std::string_view message);

// The characters of a text as a learner counts them: in UTF-8 a code point together with the
// combining marks after it (a letter and its accent), in the code page each byte. Bytes that
// are no valid UTF-8 count one character each.
std::vector<std::string_view> Characters(std::string_view text, TextEncoding encoding);
// The character at place `place` (from 0), or empty past the end.
std::string_view CharacterAt(std::string_view text, std::size_t place, TextEncoding encoding);

}  // namespace Platform
