#pragma once
// How the learning options "Ignore case" and "Ignore accents" compare an answer: through
// Qt's Unicode data, the same for a classic vocabulary and one for any script.
#include <QString>
#include <string_view>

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

}  // namespace Teacher
