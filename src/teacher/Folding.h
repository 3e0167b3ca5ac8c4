#pragma once
// How the learning options "Ignore case" and "Ignore accents" compare an answer: through
// Qt's Unicode data, the same for a classic vocabulary and one for any script.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"

namespace Teacher {

struct TFolding {
    bool Case = false;
    bool Accents = false;
    bool Any() const { return Case || Accents; }
};

// From the learner's options.
TFolding FoldingOfOptions();

// The text as the folding compares it: decoded from the vocabulary's encoding, case folded,
// its marks dropped (and the letters written with a stroke, as ł, taken as their base
// letter), composed again. With no folding: the decoded text, composed.
QString Folded(std::string_view text, Platform::TextEncoding encoding, TFolding folding);

// A text as the answer checks compare it, decoded and folded once however many texts it is
// compared with: its characters (a letter with its accents, whatever bytes the encoding gives
// it) and, with folding, each character's folded form and the whole text's.
class TPreparedText {
  public:
    TPreparedText(std::string text, Platform::TextEncoding encoding, TFolding folding);

    const std::string& Text() const { return text_; }
    std::size_t Characters() const { return ends_.size(); }
    std::string_view Character(std::size_t p) const;
    // Whether two characters, or two whole texts, fold alike; false when either was prepared
    // without folding.
    bool FoldsLike(std::size_t p, const TPreparedText& other, std::size_t q) const;
    bool FoldsLike(const TPreparedText& other) const;

  private:
    std::string text_;
    std::vector<std::uint32_t> ends_;  // of each character, in bytes of text_
    bool folds_ = false;
    std::vector<QString> foldedCharacters_;
    QString foldedText_;
};

}  // namespace Teacher
