/*
 * Reduces an answer to the form in which the learner's options compare it, so that letters
 * differing only in case or accents can match. Folded is the one path for this: it decodes, drops
 * marks, folds case and composes. TPreparedText runs that path once over the whole text and once
 * per character, then only compares stored results.
 */
#include "teacher/Folding.h"

#include <utility>

#include "teacher/LearningOptions.h"

namespace Teacher {

namespace {

// Letters with a stroke or bar have no decomposition in Unicode, yet a learner counts them as
// accented letters: Polish ł, Croatian đ, Danish ø, Maltese ħ.
QChar BaseOfStroked(QChar c) {
    switch (c.unicode()) {
        case 0x0141:
            return QLatin1Char('L');
        case 0x0142:
            return QLatin1Char('l');
        case 0x0110:
            return QLatin1Char('D');
        case 0x0111:
            return QLatin1Char('d');
        case 0x00D8:
            return QLatin1Char('O');
        case 0x00F8:
            return QLatin1Char('o');
        case 0x0126:
            return QLatin1Char('H');
        case 0x0127:
            return QLatin1Char('h');
        default:
            return c;
    }
}

bool IsMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Decomposing first turns "é" into "e" and a separate mark, and the mark is then left out. The
// result is still decomposed, so Folded has to compose it again before anything is compared.
QString DropAccents(const QString& text) {
    const QString split = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(split.size());
    for (qsizetype i = 0; i < split.size(); ++i) {
        // Whole code points, so that a mark outside the basic plane is known as one.
        const char32_t code = split.at(i).isHighSurrogate() && i + 1 < split.size()
                                  ? QChar::surrogateToUcs4(split.at(i), split.at(i + 1))
                                  : split.at(i).unicode();
        const qsizetype units = code > 0xFFFF ? 2 : 1;
        if (!IsMark(QChar::category(code))) {
            if (units == 1)
                kept += BaseOfStroked(split.at(i));
            else
                kept += split.mid(i, 2);
        }
        // The loop adds one itself, so only a surrogate pair needs a further step here; without it
        // the low half would be read as a character of its own.
        i += units - 1;
    }
    return kept;
}

}  // namespace

TFolding FoldingOfOptions() {
    return {LearningOptions::Options.IgnoreCase, LearningOptions::Options.IgnoreAccents};
}

QString Folded(std::string_view text, Platform::TextEncoding encoding, TFolding folding) {
    QString shown = Platform::Decode(text, encoding);
    if (folding.Accents) shown = DropAccents(shown);
    if (folding.Case) shown = shown.toCaseFolded();
    return shown.normalized(QString::NormalizationForm_C);
}

TPreparedText::TPreparedText(std::string text, Platform::TextEncoding encoding, TFolding folding)
    : text_(std::move(text)), folds_(folding.Any()) {
    // The views must point into text_, not into the moved parameter, because the end offsets below
    // are measured from text_.data(). Where "é" takes two bytes, "né" gives the ends 1 and 3.
    const std::vector<std::string_view> characters = Platform::Characters(text_, encoding);
    ends_.reserve(characters.size());
    if (folds_) foldedCharacters_.reserve(characters.size());
    for (const std::string_view character : characters) {
        ends_.push_back(
            static_cast<std::uint32_t>(character.data() + character.size() - text_.data()));
        if (folds_) foldedCharacters_.push_back(Folded(character, encoding, folding));
    }
    if (folds_) foldedText_ = Folded(text_, encoding, folding);
}

// A character begins where the one before it ends, so p must be below Characters(); it is not
// checked.
std::string_view TPreparedText::Character(std::size_t p) const {
    const std::size_t begin = p == 0 ? 0 : ends_[p - 1];
    return std::string_view(text_).substr(begin, ends_[p] - begin);
}

// The flags are tested before the indexing, since a text prepared without folding has no folded
// characters to index.
bool TPreparedText::FoldsLike(std::size_t p, const TPreparedText& other, std::size_t q) const {
    return folds_ && other.folds_ && foldedCharacters_[p] == other.foldedCharacters_[q];
}

// Without the flags, two unfolded texts would compare their empty folded forms and seem alike.
bool TPreparedText::FoldsLike(const TPreparedText& other) const {
    return folds_ && other.folds_ && foldedText_ == other.foldedText_;
}

}  // namespace Teacher
