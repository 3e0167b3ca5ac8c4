#pragma once
// The program's texts are single-byte strings in Windows-1250, compared byte for byte.
// They are converted only where a control shows them or a name reaches the file system.
#include <QString>
#include <string>
#include <string_view>

namespace CodePage {

QChar ToUnicode(unsigned char byte);
QString ToUnicode(std::string_view bytes);

// False when the code page has no byte for the character.
bool Encode(QChar c, unsigned char& byte);
bool CanEncode(QChar c);
bool CanEncode(const QString& text);

// Characters the code page cannot hold become '?' and `ok` (when given) turns false.
std::string FromUnicode(const QString& text, bool* ok = nullptr);

}  // namespace CodePage
