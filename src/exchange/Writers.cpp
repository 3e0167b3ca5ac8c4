// Export: the table's words grouped into entries (one per meaning), written as KVTML 2.0, CSV,
// TSV or Anki's plain text.
//
// An entry is a group of words that are all linked with each other both ways, each word with
// one note that every other word of the group has on its link to it, so that an import (which
// links every word of an entry with every other and gives each link the note of the word it
// leads to) makes exactly those links again. A link that goes one way only is written as an
// entry of its two words; the import then links them both ways.
#include <QXmlStreamWriter>
#include <new>
#include <unordered_set>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/TextGate.h"

namespace Exchange {

using VocEngine::TVocWord;

namespace {

struct TMember {
    std::int32_t Index;
    std::string Note;  // the note every other member has on its link to this one
};
using TEntry = std::vector<TMember>;

// A column of the export: the n-th word of a language in an entry.
struct TColumn {
    std::uint8_t Lang;
    int Occurrence;
};

std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

class TGrouping {
  public:
    explicit TGrouping(const std::vector<bool>& chosen) : chosen_(chosen) {}

    std::vector<TEntry> Entries(const TProgress& progress, bool& cancelled) {
        const auto& words = VocEngine::Vocabulary;
        std::vector<TEntry> entries;
        std::vector<bool> placed(words.size(), false);
        const std::int64_t total = static_cast<std::int64_t>(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            if ((i & 4095) == 0 && progress && !progress(static_cast<std::int64_t>(i), total * 2)) {
                cancelled = true;
                return {};
            }
            const TVocWord& w = words[i];
            if (!chosen_[w.Lang]) continue;
            for (std::size_t k = 0; k < w.Equls.size(); ++k) {
                const std::int32_t e = Target(w, k);
                if (e < 0 || covered_.count(PairKey(w.Id, w.Equls[k]))) continue;
                TEntry entry = Grow(static_cast<std::int32_t>(i), k, e);
                for (const TMember& m : entry) placed[static_cast<std::size_t>(m.Index)] = true;
                entries.push_back(std::move(entry));
            }
            if (!placed[i]) {
                placed[i] = true;
                entries.push_back({{static_cast<std::int32_t>(i), {}}});
            }
        }
        return entries;
    }

  private:
    // The index of the k-th equivalent when it is a word that is exported (not the word
    // itself); -1 otherwise.
    std::int32_t Target(const TVocWord& w, std::size_t k) const {
        const std::int32_t e = VocEngine::IndexOfId(w.Equls[k]);
        if (e < 0 || !chosen_[VocEngine::Vocabulary[static_cast<std::size_t>(e)].Lang] ||
            w.Equls[k] == w.Id)
            return -1;
        return e;
    }

    // The note of the first link from `from` to the word `to`; nothing without such a link.
    static std::optional<std::string> NoteTo(const TVocWord& from, std::int32_t toId) {
        for (std::size_t k = 0; k < from.Equls.size(); ++k)
            if (from.Equls[k] == toId) return std::string(VocEngine::NoteOf(from, k));
        return std::nullopt;
    }

    // The entry of the word at `root` and its k-th equivalent, then every further equivalent
    // that fits: linked both ways with every member over links not written yet, with the notes
    // the entry gives.
    TEntry Grow(std::int32_t root, std::size_t k, std::int32_t first) {
        const auto& words = VocEngine::Vocabulary;
        const TVocWord& w = words[static_cast<std::size_t>(root)];
        const TVocWord& f = words[static_cast<std::size_t>(first)];
        TEntry entry{{root, NoteTo(f, w.Id).value_or(std::string())},
                     {first, std::string(VocEngine::NoteOf(w, k))}};
        const bool mutual = NoteTo(f, w.Id).has_value() && !covered_.count(PairKey(f.Id, w.Id));
        if (mutual) {
            for (std::size_t m = k + 1; m < w.Equls.size(); ++m) {
                const std::int32_t e = Target(w, m);
                if (e >= 0 && Fits(entry, e))
                    entry.push_back({e, std::string(VocEngine::NoteOf(w, m))});
            }
        }
        for (const TMember& a : entry)
            for (const TMember& b : entry)
                if (a.Index != b.Index)
                    covered_.insert(PairKey(words[static_cast<std::size_t>(a.Index)].Id,
                                            words[static_cast<std::size_t>(b.Index)].Id));
        return entry;
    }

    bool Fits(const TEntry& entry, std::int32_t candidate) const {
        const auto& words = VocEngine::Vocabulary;
        const TVocWord& c = words[static_cast<std::size_t>(candidate)];
        std::optional<std::string> note;
        for (const TMember& m : entry) {
            if (m.Index == candidate) return false;
            const TVocWord& mw = words[static_cast<std::size_t>(m.Index)];
            if (covered_.count(PairKey(mw.Id, c.Id)) || covered_.count(PairKey(c.Id, mw.Id)))
                return false;
            const std::optional<std::string> to = NoteTo(mw, c.Id), back = NoteTo(c, mw.Id);
            if (!to || !back || *back != m.Note) return false;
            if (note && *note != *to) return false;
            note = to;
        }
        return true;
    }

    const std::vector<bool>& chosen_;
    std::unordered_set<std::uint64_t> covered_;
};

QString LanguageName(std::uint8_t lang) {
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot)
        if (VocEngine::LangSet.Id(slot) == lang && !VocEngine::LangSet.Name(slot).empty())
            return CodePage::ToUnicode(VocEngine::LangSet.Name(slot));
    if (lang == VocEngine::UniversalLang) return QStringLiteral("UNI");
    if (lang > 0x20) return CodePage::ToUnicode(std::string(1, static_cast<char>(lang)));
    return QStringLiteral("Language %1").arg(lang);
}

// The columns every entry is laid out in: per language (in the order the languages are
// chosen), as many as the most words of that language any entry has.
std::vector<TColumn> Columns(const std::vector<TEntry>& entries,
                             const std::vector<std::uint8_t>& order) {
    std::array<int, 256> most{};
    for (const TEntry& entry : entries) {
        std::array<int, 256> count{};
        for (const TMember& m : entry) {
            const std::uint8_t lang = VocEngine::Vocabulary[static_cast<std::size_t>(m.Index)].Lang;
            most[lang] = std::max(most[lang], ++count[lang]);
        }
    }
    std::vector<TColumn> columns;
    for (std::uint8_t lang : order)
        for (int n = 0; n < most[lang]; ++n) columns.push_back({lang, n});
    return columns;
}

// The member of the entry in the column, or null.
const TMember* InColumn(const TEntry& entry, const TColumn& column) {
    int seen = 0;
    for (const TMember& m : entry)
        if (VocEngine::Vocabulary[static_cast<std::size_t>(m.Index)].Lang == column.Lang &&
            seen++ == column.Occurrence)
            return &m;
    return nullptr;
}

QString Text(const std::string& bytes) {
    return Platform::Decode(bytes, Platform::VocabularyEncoding());
}

// A character XML 1.0 cannot carry (most control characters).
std::optional<char32_t> NotXml(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            return c.unicode();
    return std::nullopt;
}

bool WriteKvtml(const std::vector<TEntry>& entries, const std::vector<TColumn>& columns,
                QByteArray& out, std::string& error) {
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">"));
    xml.writeStartElement(QStringLiteral("kvtml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("information"));
    xml.writeTextElement(QStringLiteral("generator"), QStringLiteral("Tolvane"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Tolvane vocabulary"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("identifiers"));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(c));
        xml.writeTextElement(QStringLiteral("name"), LanguageName(columns[c].Lang));
        xml.writeTextElement(QStringLiteral("locale"), QString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("entries"));
    const auto text = [&](const char* element, const std::string& bytes, bool always = false) {
        if (bytes.empty() && !always) return true;
        const QString value = Text(bytes);
        if (const std::optional<char32_t> bad = NotXml(value)) {
            error = "The text \"" + Platform::InMessage(bytes) + "\" holds the control character " +
                    Platform::CodePointText(*bad) + ", which a KVTML file cannot carry.";
            return false;
        }
        xml.writeTextElement(QLatin1String(element), value);
        return true;
    };
    for (std::size_t e = 0; e < entries.size(); ++e) {
        xml.writeStartElement(QStringLiteral("entry"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(e));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TMember* m = InColumn(entries[e], columns[c]);
            if (!m) continue;
            const TVocWord& w = VocEngine::Vocabulary[static_cast<std::size_t>(m->Index)];
            xml.writeStartElement(QStringLiteral("translation"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(c));
            // An empty word is still a word of the entry.
            if (!text("text", w.Word.str(), true) || !text("comment", m->Note) ||
                !text("pronunciation", w.Pron.str()))
                return false;
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // KDE's trainers practise the entries of lessons: all of them are in one.
    xml.writeStartElement(QStringLiteral("lessons"));
    xml.writeStartElement(QStringLiteral("container"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Tolvane"));
    xml.writeTextElement(QStringLiteral("inpractice"), QStringLiteral("true"));
    for (std::size_t e = 0; e < entries.size(); ++e) {
        xml.writeEmptyElement(QStringLiteral("entry"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(e));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        error = "The KVTML file could not be made.";
        return false;
    }
    return true;
}

// RFC 4180 quoting: a field with the separator, a quote, a line break or blanks at its ends
// is quoted, its quotes doubled.
void PutField(QString& out, const QString& field, QChar separator) {
    const bool quote = field.contains(separator) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                       (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace())) ||
                       field.startsWith(QLatin1Char('#'));
    if (!quote) {
        out += field;
        return;
    }
    out += QLatin1Char('"');
    out += QString(field).replace(QLatin1String("\""), QLatin1String("\"\""));
    out += QLatin1Char('"');
}

void PutRow(QString& out, const std::vector<QString>& fields, QChar separator, const char* end) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += separator;
        PutField(out, fields[i], separator);
    }
    out += QLatin1String(end);
}

void WriteDelimited(TFormat format, const std::vector<TEntry>& entries,
                    const std::vector<TColumn>& columns, QByteArray& bytes) {
    const QChar separator = format == TFormat::Csv ? QLatin1Char(',') : QLatin1Char('\t');
    const char* end = format == TFormat::Csv ? "\r\n" : "\n";
    // Pronunciation and note columns only where some word has one.
    std::vector<bool> prons(columns.size()), notes(columns.size());
    for (const TEntry& entry : entries)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const TMember* m = InColumn(entry, columns[c])) {
                prons[c] = prons[c] ||
                           !VocEngine::Vocabulary[static_cast<std::size_t>(m->Index)].Pron.empty();
                notes[c] = notes[c] || !m->Note.empty();
            }
    std::vector<QString> header;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QString name = LanguageName(columns[c].Lang);
        header.push_back(name);
        if (prons[c]) header.push_back(name + QStringLiteral(" (pronunciation)"));
        if (notes[c]) header.push_back(name + QStringLiteral(" (note)"));
    }
    QString out;
    if (format == TFormat::Anki) {
        out += QStringLiteral("#separator:tab\n#html:false\n#columns:");
        PutRow(out, header, separator, end);
    } else {
        PutRow(out, header, separator, end);
    }
    std::vector<QString> fields;
    for (const TEntry& entry : entries) {
        fields.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TMember* m = InColumn(entry, columns[c]);
            const TVocWord* w =
                m ? &VocEngine::Vocabulary[static_cast<std::size_t>(m->Index)] : nullptr;
            fields.push_back(w ? Text(w->Word.str()) : QString());
            if (prons[c]) fields.push_back(w ? Text(w->Pron.str()) : QString());
            if (notes[c]) fields.push_back(m ? Text(m->Note) : QString());
        }
        PutRow(out, fields, separator, end);
    }
    // A BOM tells spreadsheets that a CSV or TSV file is UTF-8; Anki reads its files as UTF-8.
    if (format != TFormat::Anki) bytes = "\xEF\xBB\xBF";
    bytes += out.toUtf8();
}

}  // namespace

TOutcome ExportBytes(const TExportOptions& options, std::string& bytes, std::string& error,
                     TExportSummary* summary, const TProgress& progress) {
    error.clear();
    try {
        std::vector<bool> chosen(256, options.Languages.empty());
        std::vector<std::uint8_t> order;
        for (const std::string& name : options.Languages) {
            const std::uint8_t id = VocEngine::LangIdOf(name);
            if (id == 0) {
                error = "There is no language \"" + name + "\" in the language set.";
                return TOutcome::Failed;
            }
            if (!chosen[id]) order.push_back(id);
            chosen[id] = true;
        }
        if (options.Languages.empty()) {
            // The language set's order, then the languages it does not name.
            std::vector<bool> used(256, false);
            for (const TVocWord& w : VocEngine::Vocabulary) used[w.Lang] = true;
            std::vector<bool> listed(256, false);
            for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot) {
                const std::uint8_t id = VocEngine::LangSet.Id(slot);
                if (used[id] && !listed[id] && !VocEngine::LangSet.Name(slot).empty()) {
                    listed[id] = true;
                    order.push_back(id);
                }
            }
            for (int id = 0; id < 256; ++id)
                if (used[static_cast<std::size_t>(id)] && !listed[static_cast<std::size_t>(id)])
                    order.push_back(static_cast<std::uint8_t>(id));
        }
        bool cancelled = false;
        const std::vector<TEntry> entries = TGrouping(chosen).Entries(progress, cancelled);
        if (cancelled) return TOutcome::Cancelled;
        const std::vector<TColumn> columns = Columns(entries, order);
        QByteArray out;
        if (options.Format == TFormat::Kvtml) {
            if (!WriteKvtml(entries, columns, out, error)) return TOutcome::Failed;
        } else {
            WriteDelimited(options.Format, entries, columns, out);
        }
        if (progress && !progress(1, 1)) return TOutcome::Cancelled;
        bytes.assign(out.constData(), static_cast<std::size_t>(out.size()));
        if (summary) {
            summary->Entries = static_cast<std::int64_t>(entries.size());
            summary->Words = 0;
            for (const TVocWord& w : VocEngine::Vocabulary)
                if (chosen[w.Lang]) ++summary->Words;
            summary->Languages = static_cast<std::int64_t>(order.size());
        }
        return TOutcome::Done;
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
        return TOutcome::Failed;
    }
}

TOutcome ExportToFile(const std::string& path, const TExportOptions& options, std::string& error,
                      TExportSummary* summary, const TProgress& progress) {
    std::string bytes;
    const TOutcome outcome = ExportBytes(options, bytes, error, summary, progress);
    if (outcome != TOutcome::Done) return outcome;
    std::string saveError;
    if (!Platform::ReplaceFile(path, bytes, &saveError, Platform::TOldVersion::ChosenFile)) {
        error = saveError.empty() ? "The file could not be written." : saveError;
        return TOutcome::Failed;
    }
    return TOutcome::Done;
}

}  // namespace Exchange
