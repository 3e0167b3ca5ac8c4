// The three readers: CSV/TSV (RFC 4180, any separator), Anki's plain text with its header
// lines, and KVTML 2.0. Each gives the same table of rows, so the merge knows no format.
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>
#include <new>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace Exchange {

namespace {

// Larger files are refused before they are read: a table costs several times the bytes.
constexpr std::int64_t LargestFile = 256ll * 1024 * 1024;
// ReadTable asks for the file in pieces of this size (1 MiB), and the progress callback runs after
// each one, so this also sets how often a cancel is noticed during reading.
constexpr std::size_t PieceSize = 1 << 20;

// The place of the first byte that is no UTF-8 (lone surrogates and overlong forms included),
// or npos.
std::size_t FirstNonUtf8(std::string_view bytes) {
    // The bytes are viewed as unsigned so that the comparisons and shifts below work on values 0
    // to 255 whether or not char is signed.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        // The payload bits are gathered in cp, and least is the smallest code point that needs
        // this many bytes. Example: E2 82 AC starts with cp = 2 and least = 0x800, then becomes
        // 0x82 and finally 0x20AC, which is accepted.
        char32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, least = 0x10000;
        else
            return i;
        // A sequence cut off by the end of the text counts as bad at its lead byte. This test also
        // keeps the loop below from reading past the buffer.
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms fall below least: C0 80 decodes to 0, which is under 0x80. Surrogates and
        // values above 0x10FFFF fit the bit pattern but are not characters, so they are refused
        // here too.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::string_view::npos;
}

// Gives the line, counted from 1, that holds the byte at place. A CR counts only when no LF
// follows, so CRLF adds one line and not two, the same count TDelimitedReader keeps.
std::int64_t LineAt(std::string_view bytes, std::size_t place) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i < place && i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

// The text of a UTF-8 file without its BOM; false when a byte is no UTF-8: a file in another
// encoding would otherwise come in with wrong letters.
bool DecodeUtf8(std::string_view bytes, QString& text, std::string& error) {
    // The BOM has to go before the text is split, or it would stick to the first field and spoil
    // the match of a header name or of the leading # in Anki's format.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (const std::size_t bad = FirstNonUtf8(bytes); bad != std::string_view::npos) {
        error = "is not UTF-8 text (line " + std::to_string(LineAt(bytes, bad)) + ")";
        return false;
    }
    // QString::fromUtf8 puts replacement characters in place of bad bytes without reporting them,
    // which is why the check above has to come first.
    text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

// True means carry on and false means the learner cancelled. An empty callback counts as carry on,
// so callers need not test for one.
bool Report(const TProgress& progress, std::int64_t done, std::int64_t total) {
    return !progress || progress(done, total);
}

// ---- CSV and its relatives ----

// RFC 4180 with the separator given: fields in double quotes may hold the separator, line
// breaks and doubled quotes; CRLF, LF and a lone CR all end a row outside quotes.
class TDelimitedReader {
  public:
    // The text is held by reference and must outlive the reader. from and line let ParseAnki start
    // behind the header lines while the line numbers still match the file.
    TDelimitedReader(const QString& text, QChar separator, qsizetype from, std::int64_t line)
        : text_(text), sep_(separator), at_(from), line_(line) {}

    // The next row; false at the end of the text, or with `error` set for an open quote.
    bool NextRow(std::vector<QString>& row, std::int64_t& line, std::string& error) {
        // ReadRows moves the row away after each call, so clearing it here is what makes the
        // vector usable again.
        row.clear();
        if (at_ >= text_.size()) return false;
        // The row is given the line it starts on. A quoted field may span several lines, and line_
        // has moved on by the time the row is complete.
        line = line_;
        QString field;
        for (;;) {
            field.clear();
            // A quote opens a quoted field only as the field's first character; later ones are
            // ordinary text. So 5" disk keeps its quote, and a space before the quote makes it
            // literal.
            const bool quoted = at_ < text_.size() && text_[at_] == QLatin1Char('"');
            if (quoted) {
                // The opening line is remembered because an unclosed quote swallows the rest of
                // the text, and the last line would tell the learner nothing about where it began.
                const std::int64_t opened = line_;
                ++at_;
                for (;;) {
                    if (at_ >= text_.size()) {
                        error = "has a quote that is never closed (line " + std::to_string(opened) +
                                ")";
                        return false;
                    }
                    const QChar c = text_[at_++];
                    if (c == QLatin1Char('"')) {
                        // Two quotes in a row stand for one and the field goes on; a single one
                        // closes it. Example: "a""b" gives a"b.
                        if (at_ < text_.size() && text_[at_] == QLatin1Char('"')) {
                            field += c;
                            ++at_;
                            continue;
                        }
                        break;
                    }
                    if (c == QLatin1Char('\r')) {
                        // A line break inside a field is kept as one LF, whatever the file used.
                        if (at_ < text_.size() && text_[at_] == QLatin1Char('\n')) ++at_;
                        field += QLatin1Char('\n');
                        ++line_;
                        continue;
                    }
                    if (c == QLatin1Char('\n')) ++line_;
                    field += c;
                }
            }
            // The rest of the field up to the separator or the row's end; after a closing
            // quote anything else is taken as it stands rather than dropped.
            while (at_ < text_.size()) {
                const QChar c = text_[at_];
                if (c == sep_ || c == QLatin1Char('\n') || c == QLatin1Char('\r')) break;
                field += c;
                ++at_;
            }
            // The field is stored before the end of the text is tested, so a trailing separator
            // yields an empty last field: "a," at the end gives two fields, a and an empty one.
            row.push_back(field);
            if (at_ >= text_.size()) return true;
            const QChar c = text_[at_++];
            if (c == sep_) continue;
            // The LF of a CRLF is taken with its CR, or it would be read as an extra empty row and
            // counted as another line.
            if (c == QLatin1Char('\r') && at_ < text_.size() && text_[at_] == QLatin1Char('\n'))
                ++at_;
            ++line_;
            return true;
        }
    }
    qsizetype Place() const { return at_; }
    std::int64_t Line() const { return line_; }

  private:
    const QString& text_;
    QChar sep_;
    qsizetype at_;
    std::int64_t line_;
};

// A row without any fields is blank as well, which lets finishEntry drop an entry that had no
// translations.
bool Blank(const std::vector<QString>& row) {
    for (const QString& field : row)
        if (!field.trimmed().isEmpty()) return false;
    return true;
}

// Rows and RowLines grow together, one line number for each kept row, so an index into one fits
// the other. Blank rows are left out of both, but the lines they take are still counted by the
// reader.
TOutcome ReadRows(TDelimitedReader& reader, TTable& table, std::string& error,
                  const TProgress& progress, qsizetype total) {
    std::vector<QString> row;
    std::int64_t line = 0;
    std::size_t sinceReport = 0;
    while (reader.NextRow(row, line, error)) {
        if (!Blank(row)) {
            table.Rows.push_back(std::move(row));
            table.RowLines.push_back(line);
        }
        // Blank rows count here too, so a long run of them can still be cancelled. Place and total
        // are both in QString units, which keeps their ratio right.
        if (++sinceReport == 4096) {
            sinceReport = 0;
            if (!Report(progress, reader.Place(), total)) return TOutcome::Cancelled;
        }
    }
    // NextRow returns false both at the end and on an open quote, and only the error text tells
    // them apart. It must therefore be empty when this method is called; ParseTable clears it.
    return error.empty() ? TOutcome::Done : TOutcome::Failed;
}

// The engine's own language set is asked first, by a name converted to its code page. Only then
// are Qt's English language names tried, without regard to case; the loop starts after C, which is
// no language.
bool IsLanguageName(const QString& name) {
    if (VocEngine::LangIdOf(CodePage::FromUnicode(name)) != 0) return true;
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l)
        if (QLocale::languageToString(static_cast<QLocale::Language>(l))
                .compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A first row is a header when every field of it names a column's role and it names a
// pronunciation or a note, or its word columns are all languages (of the language set, or
// languages as such): a row of words seldom does either.
bool LooksLikeHeader(const std::vector<QString>& row) {
    // RolesOfHeader gives one role per field, so roles[i] belongs to row[i]. Examples:
    // "English,German" passes as two languages, "Haus,house" fails because neither is one, and
    // "Haus (n),house" fails at once because the bracket makes its first role Ignore.
    const std::vector<TColumnRole> roles = RolesOfHeader(row);
    bool word = false, part = false, languages = true;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].trimmed().isEmpty()) continue;
        if (roles[i].Kind == TColumnKind::Ignore) return false;
        if (roles[i].Kind == TColumnKind::Word) {
            word = true;
            languages = languages && IsLanguageName(roles[i].Language);
        } else {
            part = true;
        }
    }
    // At least one word column is required, so a row that names only notes or pronunciations is
    // not taken as a header.
    return word && (part || languages);
}

TOutcome ParseDelimited(const QString& text, QChar separator, TTable& table, std::string& error,
                        const TProgress& progress) {
    TDelimitedReader reader(text, separator, 0, 1);
    const TOutcome outcome = ReadRows(reader, table, error, progress, text.size());
    if (outcome != TOutcome::Done) return outcome;
    // This is only a first guess. SetFirstRowIsHeader can be called again with the other answer,
    // as it moves the row between Rows and Header without losing it. It also sets the roles, so it
    // has to run for files without a header too.
    SetFirstRowIsHeader(table, !table.Rows.empty() && LooksLikeHeader(table.Rows.front()));
    return TOutcome::Done;
}

// ---- Anki's notes in plain text ----

QChar AnkiSeparator(const QString& value) {
    static const std::pair<const char*, char> named[] = {{"tab", '\t'},      {"comma", ','},
                                                         {"semicolon", ';'}, {"space", ' '},
                                                         {"pipe", '|'},      {"colon", ':'}};
    // Trimming removes a literal space or tab, so these two have to be given by name. A value that
    // is neither a known name nor one character gives a null QChar, which ParseAnki turns into an
    // error.
    const QString v = value.trimmed();
    for (const auto& [name, c] : named)
        if (v.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return QLatin1Char(c);
    return v.size() == 1 ? v[0] : QChar();
}

// With #html:true a field is HTML: its entities and line breaks are what the learner sees.
QString FromHtml(const QString& field) {
    if (!field.contains(QLatin1Char('&')) && !field.contains(QLatin1Char('<'))) return field;
    QString out = field;
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Line break tags are replaced before the entities are decoded. A field holding &lt;br&gt;
    // therefore ends as the visible text <br> and not as a line break.
    out.replace(breaks, QStringLiteral("\n"));
    static const std::pair<const char*, const char16_t*> entities[] = {
        {"&lt;", u"<"}, {"&gt;", u">"}, {"&quot;", u"\""}, {"&#39;", u"'"}, {"&nbsp;", u"\u00A0"}};
    for (const auto& [entity, c] : entities)
        out.replace(QLatin1String(entity), QString::fromUtf16(c));
    // The ampersand comes last so that nothing is decoded twice: &amp;lt; becomes &lt; and stays
    // so, where the opposite order would turn it into <.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

TOutcome ParseAnki(const QString& text, TTable& table, std::string& error,
                   const TProgress& progress) {
    QChar separator = QLatin1Char('\t');
    bool html = false;
    std::vector<QString> columns;
    QString columnsLine;
    std::vector<int> special;  // the guid, notetype, deck and tags columns, from 1
    qsizetype at = 0;
    std::int64_t line = 1;
    // The header ends at the first line that does not begin with #. Each line is split at its
    // first colon, and keys not handled here are skipped without an error.
    while (at < text.size() && text[at] == QLatin1Char('#')) {
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        const QString header = text.mid(at + 1, end - at - 1);
        const qsizetype colon = header.indexOf(QLatin1Char(':'));
        const QString key = header.left(colon).trimmed().toLower();
        const QString value = colon < 0 ? QString() : header.mid(colon + 1);
        if (key == QLatin1String("separator")) {
            separator = AnkiSeparator(value);
            if (separator.isNull() || separator == QLatin1Char('"') ||
                separator == QLatin1Char('\n') || separator == QLatin1Char('\r')) {
                error = "names a separator Tolvane cannot use (line " + std::to_string(line) + ")";
                return TOutcome::Failed;
            }
        } else if (key == QLatin1String("html")) {
            html = value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("columns")) {
            columnsLine = value;
        } else if (key.endsWith(QLatin1String(" column"))) {
            // toInt gives 0 for text that is no number, and the range check at the end of this
            // method ignores it.
            special.push_back(value.trimmed().toInt());
        }
        at = end;
        if (at < text.size() && text[at] == QLatin1Char('\r')) ++at;
        if (at < text.size() && text[at] == QLatin1Char('\n')) ++at;
        ++line;
    }
    // The column names are split only after all header lines are read, because a separator line
    // may come after the columns line. The same reader is used, so quoted names work as in the
    // rows.
    if (!columnsLine.isNull()) {
        std::vector<QString> names;
        std::int64_t ignored = 0;
        std::string unused;
        TDelimitedReader names_(columnsLine, separator, 0, line);
        names_.NextRow(names, ignored, unused);
        columns = std::move(names);
    }
    TDelimitedReader reader(text, separator, at, line);
    const TOutcome outcome = ReadRows(reader, table, error, progress, text.size());
    if (outcome != TOutcome::Done) return outcome;
    // Decoding waits until the rows are split, since a decoded quote, line break or separator
    // would otherwise change where fields end.
    if (html)
        for (auto& row : table.Rows)
            for (QString& field : row) field = FromHtml(field);
    table.Header = columns;
    table.Roles = RolesOfHeader(columns);
    // The columns line may be missing or shorter than the rows. Resizing gives the columns without
    // a name a default role, so that each column has one.
    table.Roles.resize(static_cast<std::size_t>(table.Columns()));
    // This comes after the roles are taken from the names, because a column called Deck or Tags
    // would otherwise pass for a word column. Column numbers count from 1, so 3 resets Roles[2].
    for (int column : special)
        if (column >= 1 && column <= static_cast<int>(table.Roles.size()))
            table.Roles[static_cast<std::size_t>(column - 1)] = TColumnRole{};
    return TOutcome::Done;
}

// ---- KVTML 2.0 ----

QString PartName(const QString& language, const char* part) {
    return language + QStringLiteral(" (") + QLatin1String(part) + QStringLiteral(")");
}

TOutcome ParseKvtml(std::string_view bytes, TTable& table, std::string& error,
                    const TProgress& progress) {
    // fromRawData does not copy, so the bytes must stay alive and unchanged for as long as the
    // reader is used.
    QXmlStreamReader xml(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Entities declared in the file itself expand inside the reader; a few levels of them
    // could make gigabytes of text out of a small file.
    xml.setEntityExpansionLimit(1024);
    struct TTranslation {
        QString Text, Comment, Pron;
    };
    // The index is the identifier id. An id that the file skips leaves an empty name here, which
    // gets a made-up one when the header is built.
    std::vector<QString> languages;  // by identifier id
    std::vector<std::pair<int, TTranslation>> entry;
    bool inEntries = false, inIdentifiers = false, sawRoot = false;
    int identifier = -1, translation = -1;
    std::int64_t entryLine = 0;
    std::size_t sinceReport = 0;
    // The path of element names from the root, to know what a text belongs to.
    std::vector<QString> path;
    const auto fail = [&](const std::string& why) {
        error = why + " (line " + std::to_string(xml.lineNumber()) + ")";
        return TOutcome::Failed;
    };
    const auto finishEntry = [&]() {
        // Each identifier id owns three neighbouring columns: text, pronunciation, note. Id 1 has
        // base 3, so the row grows to at least six fields and columns 3 to 5 are filled. The
        // header below must keep this order. If an entry repeats an id, the later translation
        // replaces the earlier one.
        std::vector<QString> row;
        for (const auto& [id, t] : entry) {
            const std::size_t base = static_cast<std::size_t>(id) * 3;
            if (row.size() < base + 3) row.resize(base + 3);
            row[base] = t.Text;
            row[base + 1] = t.Pron;
            row[base + 2] = t.Comment;
        }
        entry.clear();
        if (Blank(row)) return;
        table.Rows.push_back(std::move(row));
        table.RowLines.push_back(entryLine);
    };
    // Ids are used directly as indexes, so their range has to be bounded: a single huge id would
    // otherwise enlarge the language list and every row that uses it.
    constexpr int MostIdentifiers = 1000;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (!sawRoot) {
                sawRoot = true;
                if (name != QLatin1String("kvtml")) return fail("is not a KVTML file");
                if (!xml.attributes()
                         .value(QLatin1String("version"))
                         .startsWith(QLatin1String("2")))
                    return fail("is not KVTML 2.0, the version Tolvane reads");
            }
            const QString parent = path.empty() ? QString() : path.back();
            // The depth tests below count from the root: entries is at 2, entry at 3, translation
            // at 4 and its text at 5. The same element names at other depths, such as a text
            // nested deeper, are not picked up.
            path.push_back(name);
            if (path.size() == 2 && name == QLatin1String("identifiers")) inIdentifiers = true;
            if (path.size() == 2 && name == QLatin1String("entries")) inEntries = true;
            if (inIdentifiers && path.size() == 3 && name == QLatin1String("identifier")) {
                bool ok = false;
                identifier = xml.attributes().value(QLatin1String("id")).toInt(&ok);
                if (!ok || identifier < 0 || identifier >= MostIdentifiers)
                    return fail("has an identifier without a usable id");
                if (languages.size() <= static_cast<std::size_t>(identifier))
                    languages.resize(static_cast<std::size_t>(identifier) + 1);
            }
            if (inEntries && path.size() == 3 && name == QLatin1String("entry"))
                entryLine = xml.lineNumber();
            if (inEntries && path.size() == 4 && name == QLatin1String("translation")) {
                bool ok = false;
                translation = xml.attributes().value(QLatin1String("id")).toInt(&ok);
                // Unlike a bad identifier, a translation with an unusable id does not fail the
                // file. The -1 makes the branch below pass over its texts.
                if (!ok || translation < 0 || translation >= MostIdentifiers) translation = -1;
                if (translation >= 0) entry.push_back({translation, {}});
            }
            const bool text = name == QLatin1String("text") || name == QLatin1String("comment") ||
                              name == QLatin1String("pronunciation") ||
                              name == QLatin1String("name") || name == QLatin1String("locale");
            if (!text) continue;
            if (inIdentifiers && path.size() == 4 && parent == QLatin1String("identifier") &&
                identifier >= 0) {
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the closing tag, so the main loop will not
                // see it. The name must be popped here, or all later depths would be one too
                // large.
                path.pop_back();
                QString& language = languages[static_cast<std::size_t>(identifier)];
                // The name, else the locale: a file may give only one of them.
                if (name == QLatin1String("name") && !value.trimmed().isEmpty())
                    language = value.trimmed();
                if (name == QLatin1String("locale") && language.isEmpty())
                    language = value.trimmed();
            } else if (inEntries && path.size() == 5 && parent == QLatin1String("translation") &&
                       translation >= 0 && name != QLatin1String("name") &&
                       name != QLatin1String("locale")) {
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                path.pop_back();
                // The last element of entry is the open translation: it was added when its start
                // tag was read, and translation goes back to -1 at its end tag.
                TTranslation& t = entry.back().second;
                (name == QLatin1String("text")      ? t.Text
                 : name == QLatin1String("comment") ? t.Comment
                                                    : t.Pron) = value;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (path.empty()) continue;
            // The depth is taken before the pop, so it matches the depth the element had at its
            // start tag.
            const std::size_t depth = path.size();
            const QString name = path.back();
            path.pop_back();
            if (depth == 2) inIdentifiers = inEntries = false;
            if (depth == 3 && inIdentifiers) identifier = -1;
            if (depth == 4 && inEntries) translation = -1;
            if (depth == 3 && inEntries && name == QLatin1String("entry")) {
                finishEntry();
                if (++sinceReport == 1024) {
                    sinceReport = 0;
                    if (!Report(progress, xml.characterOffset(),
                                static_cast<std::int64_t>(bytes.size())))
                        return TOutcome::Cancelled;
                }
            }
        } else if (token == QXmlStreamReader::EntityReference) {
            return fail("refers to an entity that is not declared in it");
        }
    }
    // atEnd is also true after a parse error, so leaving the loop does not mean that the document
    // was complete. This test must come before the rows are used.
    if (xml.hasError()) return fail("is not well-formed XML: " + xml.errorString().toStdString());
    if (!sawRoot) return fail("is not a KVTML file");
    std::vector<QString> header;
    for (std::size_t id = 0; id < languages.size(); ++id) {
        QString language = languages[id];
        // Ids count from 0 but the made-up names from 1, so a nameless id 0 becomes "Language 1".
        if (language.isEmpty()) language = QStringLiteral("Language %1").arg(id + 1);
        header.push_back(language);
        header.push_back(PartName(language, "pronunciation"));
        header.push_back(PartName(language, "note"));
    }
    // Translations of identifiers the file never declared are kept out of the table.
    for (auto& row : table.Rows) row.resize(std::min(row.size(), header.size()));
    table.Header = header;
    table.Roles = RolesOfHeader(header);
    return TOutcome::Done;
}

}  // namespace

// Gives exactly one role per header field, in order. "German (note)" becomes a note for German and
// "German" a word column. An empty name, or one with another bracket in it, keeps the default
// role.
std::vector<TColumnRole> RolesOfHeader(const std::vector<QString>& header) {
    std::vector<TColumnRole> roles;
    roles.reserve(header.size());
    for (const QString& raw : header) {
        const QString name = raw.trimmed();
        TColumnRole role;
        static const std::pair<const char*, TColumnKind> parts[] = {
            {" (pronunciation)", TColumnKind::Pron}, {" (note)", TColumnKind::Note}};
        for (const auto& [suffix, kind] : parts)
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) &&
                name.size() > static_cast<qsizetype>(std::strlen(suffix))) {
                role = {
                    kind,
                    name.left(name.size() - static_cast<qsizetype>(std::strlen(suffix))).trimmed()};
            }
        if (role.Kind == TColumnKind::Ignore && !name.isEmpty() && !name.contains(QLatin1Char('(')))
            role = {TColumnKind::Word, name};
        roles.push_back(role);
    }
    return roles;
}

void SetFirstRowIsHeader(TTable& table, bool header) {
    // For these two formats the header comes from the file's own declarations and not from a row,
    // so there is nothing to move.
    if (table.Format == TFormat::Kvtml || table.Format == TFormat::Anki) return;
    // The test for an empty Header makes repeated calls harmless: a second call with true does not
    // take another row. Row and line number are removed together to keep the two lists in step.
    if (header && table.Header.empty() && !table.Rows.empty()) {
        table.Header = std::move(table.Rows.front());
        table.Rows.erase(table.Rows.begin());
        table.RowLines.erase(table.RowLines.begin());
    } else if (!header && !table.Header.empty()) {
        table.Rows.insert(table.Rows.begin(), std::move(table.Header));
        table.RowLines.insert(table.RowLines.begin(), 1);
        // A moved-from vector has no guaranteed content, so it is cleared explicitly; later calls
        // tell from an empty Header that the row is back among the others.
        table.Header.clear();
    }
    table.Roles = RolesOfHeader(table.Header);
    table.Roles.resize(static_cast<std::size_t>(table.Columns()));
}

TOutcome ParseTable(std::string_view bytes, TFormat format, TTable& table, std::string& error,
                    const TProgress& progress) {
    // Parsing fills a separate table, which replaces the caller's only on success. After a failure
    // or a cancel the caller still has the table it passed in.
    TTable fresh;
    fresh.Format = format;
    error.clear();
    TOutcome outcome = TOutcome::Failed;
    try {
        // KVTML goes to the XML reader as raw bytes, since an XML file may declare its own
        // encoding. The other formats must be UTF-8 and are decoded first.
        if (format == TFormat::Kvtml) {
            outcome = ParseKvtml(bytes, fresh, error, progress);
        } else {
            QString text;
            if (!DecodeUtf8(bytes, text, error)) return TOutcome::Failed;
            outcome = format == TFormat::Anki
                          ? ParseAnki(text, fresh, error, progress)
                          : ParseDelimited(
                                text, format == TFormat::Tsv ? QLatin1Char('\t') : QLatin1Char(','),
                                fresh, error, progress);
        }
    } catch (const std::bad_alloc&) {
        error = "is too large to read (out of memory)";
        return TOutcome::Failed;
    }
    if (outcome == TOutcome::Done) table = std::move(fresh);
    return outcome;
}

TOutcome ReadTable(const std::string& path, TFormat format, TTable& table, std::string& error,
                   const TProgress& progress) {
    const QString shown = QFile::decodeName(path.c_str());
    // The reasons given by the parsers begin with a verb, such as "is" or "has", so that the
    // quoted file name in front completes the sentence.
    const auto named = [&](const std::string& why) {
        error = "\"" + shown.toStdString() + "\" " + why;
        return TOutcome::Failed;
    };
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size) return named("cannot be read: it is missing or not a regular file");
    if (*size > LargestFile) return named("is too large to import (more than 256 MiB)");
    std::string bytes;
    std::string readError;
    try {
        bytes.reserve(static_cast<std::size_t>(*size));
        bool cancelled = false;
        const auto take = [&](std::string_view piece) {
            // A file that grows while it is read stops at the size it had.
            if (bytes.size() + piece.size() > static_cast<std::size_t>(LargestFile)) return false;
            bytes.append(piece);
            // The total is twice the file size because reading counts as the first half of the
            // work and parsing as the second.
            cancelled = !Report(progress, static_cast<std::int64_t>(bytes.size()), *size * 2);
            return !cancelled;
        };
        if (!Platform::ReadFileInPieces(path, PieceSize, take, &readError))
            return named("cannot be read: " + readError);
        if (cancelled) return TOutcome::Cancelled;
    } catch (const std::bad_alloc&) {
        return named("is too large to read (out of memory)");
    }
    const std::int64_t half = static_cast<std::int64_t>(bytes.size());
    // Maps the parser's own scale onto the second half. With 1000 bytes read, 250 done of 500
    // gives 1000 + 250 * 1000 / 500 = 1500 of 2000. Multiplying first keeps the precision, and the
    // size limit keeps the product well inside 64 bits.
    const TProgress second = [&](std::int64_t done, std::int64_t total) {
        return Report(progress, half + done * half / std::max<std::int64_t>(total, 1), half * 2);
    };
    const TOutcome outcome = ParseTable(bytes, format, table, readError, second);
    // Only a failure gets the file name and a message. Done and Cancelled pass through as they
    // are.
    if (outcome == TOutcome::Failed) return named(readError);
    return outcome;
}

}  // namespace Exchange
