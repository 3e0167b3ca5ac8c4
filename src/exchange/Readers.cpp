// The three readers: CSV/TSV (RFC 4180, any separator), Anki's plain text with its header
// lines, and KVTML 2.0. Each gives the same table of rows, so the merge knows no format.
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace Exchange {

namespace {

// Larger files are refused before they are read. A CSV or Anki file is held whole with its
// text while its table is built; a KVTML file is read as a stream, and only its table is held.
constexpr std::int64_t LargestTextFile = 1ll << 30;
constexpr std::int64_t LargestKvtmlFile = 4ll << 30;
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

// A table keeps at most this many bytes of fields for each byte of its file (and a little
// more for small files): an empty field costs a QString, so a file of bare separators or of
// entries in one far language would otherwise take a hundred times its size.
constexpr std::int64_t MostFieldBytesPerByte = 32;
constexpr std::int64_t FieldBytesForAnyFile = 64 << 20;

bool FieldsFit(std::int64_t fields, std::int64_t bytes) {
    return fields * static_cast<std::int64_t>(sizeof(QString)) <=
           MostFieldBytesPerByte * bytes + FieldBytesForAnyFile;
}

const char* const TooManyFields = "holds more empty fields than Tolvane reads for its size";

// ---- CSV and its relatives ----

// RFC 4180 with the separator given: fields in double quotes may hold the separator, line
// breaks and doubled quotes; CRLF, LF and a lone CR all end a row outside quotes.
class TDelimitedReader {
  public:
    // The text is held by reference and must outlive the reader. from and line let ParseAnki start
    // behind the header lines while the line numbers still match the file.
    TDelimitedReader(const QString& text, QChar separator, qsizetype from, std::int64_t line)
        : text_(text), sep_(separator), at_(from), line_(line) {}

    // The next row; false at the end of the text, or with `error` set for an open quote. A row
    // keeps its first MostColumns fields: a row of millions of empty fields costs no more than
    // that, and the columns beyond that hold text are in Beyond().
    bool NextRow(std::vector<QString>& row, std::int64_t& line, std::string& error) {
        row.clear();
        beyond_.clear();
        if (at_ >= text_.size()) return false;
        line = line_;
        QString field;
        int column = 0;
        for (;;) {
            field.clear();
            const bool quoted = at_ < text_.size() && text_[at_] == QLatin1Char('"');
            if (quoted) {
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
            if (++column <= MostColumns)
                row.push_back(field);
            else if (!field.trimmed().isEmpty())
                beyond_.push_back(column);
            if (at_ >= text_.size()) return true;
            const QChar c = text_[at_++];
            if (c == sep_) continue;
            if (c == QLatin1Char('\r') && at_ < text_.size() && text_[at_] == QLatin1Char('\n'))
                ++at_;
            ++line_;
            return true;
        }
    }
    qsizetype Place() const { return at_; }
    std::int64_t Line() const { return line_; }
    // The columns (from 1) past MostColumns of the last row that hold text.
    const std::vector<int>& Beyond() const { return beyond_; }

  private:
    std::vector<int> beyond_;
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

TOutcome ReadRows(TDelimitedReader& reader, TTable& table, std::string& error,
                  const TProgress& progress, qsizetype total) {
    std::vector<QString> row;
    std::int64_t line = 0, fields = 0;
    std::size_t sinceReport = 0;
    while (reader.NextRow(row, line, error)) {
        fields += static_cast<std::int64_t>(row.size());
        if (!FieldsFit(fields, total)) {
            error = std::string(TooManyFields) + " (line " + std::to_string(line) + ")";
            return TOutcome::Failed;
        }
        if (!Blank(row) || !reader.Beyond().empty()) {
            for (int column : reader.Beyond())
                table.LeftOut.push_back({static_cast<std::int64_t>(table.Rows.size()) + 1, line,
                                         column, 0, TLeftOut::Column});
            table.Rows.push_back(std::move(row));
            table.RowLines.push_back(line);
        }
        if (++sinceReport == 4096) {
            sinceReport = 0;
            if (!Report(progress, reader.Place(), total)) return TOutcome::Cancelled;
        }
    }
    return error.empty() ? TOutcome::Done : TOutcome::Failed;
}

bool IsLanguageName(const QString& name) {
    if (VocEngine::LangIdOf(CodePage::FromUnicode(name)) != 0) return true;
    // A language of a country or a script: "English (US)", "Serbian (Latin)".
    if (const qsizetype bracket = name.indexOf(QStringLiteral(" ("));
        bracket > 0 && name.endsWith(QLatin1Char(')')))
        return IsLanguageName(name.left(bracket));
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

bool IsAnkiHeaderKey(const QString& key) {
    static const char* const keys[] = {
        "separator",   "html",       "tags",        "columns",
        "notetype",    "deck",       "guid column", "notetype column",
        "deck column", "tags column"};
    for (const char* k : keys)
        if (key == QLatin1String(k)) return true;
    return false;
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
    while (at < text.size() && text[at] == QLatin1Char('#')) {
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        const QString header = text.mid(at + 1, end - at - 1);
        const qsizetype colon = header.indexOf(QLatin1Char(':'));
        const QString key = header.left(colon).trimmed().toLower();
        const QString value = colon < 0 ? QString() : header.mid(colon + 1);
        // A note may begin with "#" too: only a line of one of Anki's own keys is a header.
        if (colon < 0 || !IsAnkiHeaderKey(key)) break;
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
            special.push_back(value.trimmed().toInt());
        }
        at = end;
        if (at < text.size() && text[at] == QLatin1Char('\r')) ++at;
        if (at < text.size() && text[at] == QLatin1Char('\n')) ++at;
        ++line;
    }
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
    if (html)
        for (auto& row : table.Rows)
            for (QString& field : row) field = FromHtml(field);
    table.Header = columns;
    table.Roles = RolesOfHeader(columns);
    table.Roles.resize(static_cast<std::size_t>(table.Columns()));
    for (int column : special)
        if (column >= 1 && column <= static_cast<int>(table.Roles.size())) {
            table.Roles[static_cast<std::size_t>(column - 1)] = TColumnRole{};
            table.Metadata.push_back(column - 1);
        }
    return TOutcome::Done;
}

// ---- KVTML 2.0 ----

QString PartName(const QString& language, const char* part) {
    return language + QStringLiteral(" (") + QLatin1String(part) + QStringLiteral(")");
}

// Deeper than any KVTML (lessons in lessons included); the path kept to know where a text
// belongs grows no further.
constexpr std::size_t MostDepth = 256;
constexpr int MostIdentifiers = MostColumns / 3;

// Reads a KVTML file handed over in chunks, so that a file of any size is never held whole:
// the element tree is walked as a stream of tokens (no recursion, however deep the nesting)
// and each entry becomes a row of three columns per identifier: its text, pronunciation and
// comment.
class TKvtmlReader {
  public:
    explicit TKvtmlReader(TTable& table) : table_(table) {
        // Entities declared in the file itself expand inside the reader; a few levels of them
        // could make gigabytes of text out of a small file.
        xml_.setEntityExpansionLimit(1024);
    }

    // Reads what the chunk completes; Failed with `error`, else Done (more may come).
    TOutcome Take(std::string_view piece, std::string& error) {
        bytes_ += static_cast<std::int64_t>(piece.size());
        xml_.addData(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())));
        return Walk(error, false);
    }

    // The file has ended: what is left must end the document.
    TOutcome Finish(std::string& error) {
        const TOutcome walked = Walk(error, true);
        if (walked != TOutcome::Done) return walked;
        if (!sawRoot_) return Fail(error, "is not a KVTML file");
        std::vector<QString> header;
        std::vector<TColumnRole> roles;
        for (std::size_t place = 0; place < ids_.size(); ++place) {
            const int id = ids_[place];
            QString language = languages_[static_cast<std::size_t>(id)];
            // An identifier used but never declared is a language of its own.
            if (language.isEmpty()) language = QStringLiteral("Language %1").arg(id + 1);
            header.push_back(language);
            header.push_back(PartName(language, "pronunciation"));
            header.push_back(PartName(language, "note"));
            // A language's name is taken as it stands, brackets and all.
            roles.push_back({TColumnKind::Word, language});
            roles.push_back({TColumnKind::Pron, language});
            roles.push_back({TColumnKind::Note, language});
        }
        table_.Header = std::move(header);
        table_.Roles = std::move(roles);
        table_.Roles.resize(static_cast<std::size_t>(table_.Columns()));
        return TOutcome::Done;
    }

    std::int64_t Entries() const { return entries_; }

  private:
    enum class TField : std::uint8_t { None, Name, Locale, Text, Pron, Comment };
    struct TTranslation {
        int Id = -1;  // -1: no usable id
        bool Second = false;
        QString Text, Pron, Comment;
    };

    TOutcome Fail(std::string& error, const std::string& why) const {
        error = why + " (line " + std::to_string(xml_.lineNumber()) + ")";
        return TOutcome::Failed;
    }

    TOutcome Walk(std::string& error, bool last) {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // Fed in chunks, the reader cannot know that nothing follows the root's end.
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                    (!last || (sawRoot_ && path_.empty())))
                    return TOutcome::Done;
                return Fail(error, "is not well-formed XML: " + xml_.errorString().toStdString());
            }
            if (token == QXmlStreamReader::EndDocument) return TOutcome::Done;
            if (token == QXmlStreamReader::StartElement) {
                if (const TOutcome started = Start(error); started != TOutcome::Done)
                    return started;
            } else if (token == QXmlStreamReader::EndElement) {
                End();
                if (!FieldsFit(fields_, bytes_)) return Fail(error, TooManyFields);
            } else if (token == QXmlStreamReader::Characters) {
                if (field_ != TField::None && captured_.size() <= qsizetype{MostTextBytes})
                    captured_ += xml_.text();
            } else if (token == QXmlStreamReader::EntityReference) {
                // Inside a text it would leave a hole: the text is listed instead.
                if (field_ == TField::None)
                    return Fail(error, "refers to an entity that is not declared in it");
                entityInText_ = true;
            }
        }
    }

    TOutcome Start(std::string& error) {
        const QString name = xml_.name().toString();
        if (!sawRoot_) {
            sawRoot_ = true;
            if (name != QLatin1String("kvtml")) return Fail(error, "is not a KVTML file");
            if (!xml_.attributes().value(QLatin1String("version")).startsWith(QLatin1String("2")))
                return Fail(error, "is not KVTML 2.0, the version Tolvane reads");
        }
        if (path_.size() >= MostDepth)
            return Fail(error,
                        "nests its elements more than " + std::to_string(MostDepth) + " deep");
        const QString parent = path_.empty() ? QString() : path_.back();
        path_.push_back(name);
        const std::size_t depth = path_.size();
        // Elements inside a text add their text to it.
        if (field_ != TField::None) return TOutcome::Done;
        if (depth == 2 && name == QLatin1String("identifiers")) inIdentifiers_ = true;
        if (depth == 2 && name == QLatin1String("entries")) inEntries_ = true;
        if (inIdentifiers_ && depth == 3 && name == QLatin1String("identifier")) {
            bool ok = false;
            identifier_ = xml_.attributes().value(QLatin1String("id")).toInt(&ok);
            if (!ok || identifier_ < 0 || identifier_ >= MostIdentifiers)
                return Fail(error, "has an identifier without a usable id");
            PlaceOf(identifier_);
        }
        if (inEntries_ && depth == 3 && name == QLatin1String("entry")) {
            entryLine_ = xml_.lineNumber();
            entry_.clear();
        }
        if (inEntries_ && depth == 4 && name == QLatin1String("translation")) {
            TTranslation t;
            bool ok = false;
            t.Id = xml_.attributes().value(QLatin1String("id")).toInt(&ok);
            if (!ok || t.Id < 0 || t.Id >= MostIdentifiers) t.Id = -1;
            for (const TTranslation& earlier : entry_)
                if (t.Id >= 0 && earlier.Id == t.Id) t.Second = true;
            if (t.Id >= 0) PlaceOf(t.Id);
            entry_.push_back(std::move(t));
        }
        TField field = TField::None;
        if (inIdentifiers_ && depth == 4 && parent == QLatin1String("identifier") &&
            identifier_ >= 0) {
            if (name == QLatin1String("name")) field = TField::Name;
            if (name == QLatin1String("locale")) field = TField::Locale;
        } else if (inEntries_ && depth == 5 && parent == QLatin1String("translation") &&
                   !entry_.empty()) {
            if (name == QLatin1String("text")) field = TField::Text;
            if (name == QLatin1String("pronunciation")) field = TField::Pron;
            if (name == QLatin1String("comment")) field = TField::Comment;
        }
        if (field != TField::None) {
            field_ = field;
            fieldDepth_ = depth;
            captured_.clear();
            entityInText_ = false;
        }
        return TOutcome::Done;
    }

    void End() {
        if (path_.empty()) return;
        const std::size_t depth = path_.size();
        const QString name = path_.back();
        path_.pop_back();
        if (field_ != TField::None) {
            if (depth == fieldDepth_) EndField();
            return;
        }
        if (depth == 2) inIdentifiers_ = inEntries_ = false;
        if (depth == 3 && inIdentifiers_) identifier_ = -1;
        if (depth == 3 && inEntries_ && name == QLatin1String("entry")) FinishEntry();
    }

    void EndField() {
        const TField field = std::exchange(field_, TField::None);
        if (field == TField::Name || field == TField::Locale) {
            QString& language = languages_[static_cast<std::size_t>(identifier_)];
            const QString value = entityInText_ ? QString() : captured_.trimmed();
            // The name, else the locale: a file may give only one of them.
            if (field == TField::Name && !value.isEmpty()) language = value;
            if (field == TField::Locale && language.isEmpty()) language = value;
            return;
        }
        TTranslation& t = entry_.back();
        QString& into = field == TField::Text ? t.Text : field == TField::Pron ? t.Pron : t.Comment;
        const int part = field == TField::Text ? 1 : field == TField::Pron ? 2 : 3;
        if (entityInText_) {
            Leave(t.Id < 0 ? 0 : ColumnOf(t.Id, part), TLeftOut::Entity);
            return;
        }
        into = captured_;
    }

    // Identifiers get their three columns in the order they first appear, so that a row is
    // only as long as the languages it has, whatever their ids.
    std::size_t PlaceOf(int id) {
        if (languages_.size() <= static_cast<std::size_t>(id)) {
            languages_.resize(static_cast<std::size_t>(id) + 1);
            places_.resize(static_cast<std::size_t>(id) + 1, -1);
        }
        int& place = places_[static_cast<std::size_t>(id)];
        if (place < 0) {
            place = static_cast<int>(ids_.size());
            ids_.push_back(id);
        }
        return static_cast<std::size_t>(place);
    }
    int ColumnOf(int id, int part) { return static_cast<int>(PlaceOf(id)) * 3 + part; }

    // A text of the entry that no column takes, listed with the row the entry becomes.
    void Leave(int column, TLeftOut why) { pending_.push_back({0, entryLine_, column, 0, why}); }

    void FinishEntry() {
        ++entries_;
        std::vector<QString> row;
        for (const TTranslation& t : entry_) {
            if (t.Id < 0 || t.Second) {
                const TLeftOut why =
                    t.Id < 0 ? TLeftOut::NoLanguageId : TLeftOut::SecondTranslation;
                int part = 1;
                for (const QString* text : {&t.Text, &t.Pron, &t.Comment}) {
                    if (!text->trimmed().isEmpty()) Leave(t.Id < 0 ? 0 : ColumnOf(t.Id, part), why);
                    ++part;
                }
                continue;
            }
            const std::size_t base = PlaceOf(t.Id) * 3;
            if (row.size() < base + 3) row.resize(base + 3);
            row[base] = t.Text;
            row[base + 1] = t.Pron;
            row[base + 2] = t.Comment;
        }
        entry_.clear();
        if (Blank(row) && pending_.empty()) return;
        fields_ += static_cast<std::int64_t>(row.size());
        const std::int64_t number = static_cast<std::int64_t>(table_.Rows.size()) + 1;
        for (TUnstorable& field : pending_) {
            field.Row = number;
            table_.LeftOut.push_back(field);
        }
        pending_.clear();
        table_.Rows.push_back(std::move(row));
        table_.RowLines.push_back(entryLine_);
    }

    TTable& table_;
    QXmlStreamReader xml_;
    std::vector<QString> languages_;  // by identifier id
    std::vector<int> places_;         // by identifier id: its place among the columns, or -1
    std::vector<int> ids_;            // by place: the identifier's id
    std::vector<TTranslation> entry_;
    std::vector<TUnstorable> pending_;  // the entry's texts left out
    // The path of element names from the root, to know what a text belongs to.
    std::vector<QString> path_;
    bool inEntries_ = false, inIdentifiers_ = false, sawRoot_ = false;
    int identifier_ = -1;
    std::int64_t entryLine_ = 0, entries_ = 0, fields_ = 0, bytes_ = 0;
    TField field_ = TField::None;
    std::size_t fieldDepth_ = 0;
    QString captured_;
    bool entityInText_ = false;
};

TOutcome ParseKvtml(std::string_view bytes, TTable& table, std::string& error,
                    const TProgress& progress) {
    TKvtmlReader reader(table);
    const std::int64_t total = static_cast<std::int64_t>(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += PieceSize) {
        if (reader.Take(bytes.substr(at, PieceSize), error) != TOutcome::Done)
            return TOutcome::Failed;
        if (!Report(progress, static_cast<std::int64_t>(std::min(at + PieceSize, bytes.size())),
                    total))
            return TOutcome::Cancelled;
    }
    return reader.Finish(error);
}

}  // namespace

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
        // Brackets belong to a language's name ("English (US)"); only a name that is nothing
        // but a bracket names no language.
        if (role.Kind == TColumnKind::Ignore && !name.isEmpty() &&
            !name.startsWith(QLatin1Char('(')))
            role = {TColumnKind::Word, name};
        roles.push_back(role);
    }
    return roles;
}

void SetFirstRowIsHeader(TTable& table, bool header) {
    if (table.Format == TFormat::Kvtml || table.Format == TFormat::Anki) return;
    if (header && table.Header.empty() && !table.Rows.empty()) {
        table.Header = std::move(table.Rows.front());
        table.Rows.erase(table.Rows.begin());
        table.RowLines.erase(table.RowLines.begin());
        // What the first row held past the last column is a name now, not a text.
        std::erase_if(table.LeftOut, [](const TUnstorable& field) { return field.Row == 1; });
        for (TUnstorable& field : table.LeftOut) --field.Row;
    } else if (!header && !table.Header.empty()) {
        table.Rows.insert(table.Rows.begin(), std::move(table.Header));
        table.RowLines.insert(table.RowLines.begin(), 1);
        table.Header.clear();
        for (TUnstorable& field : table.LeftOut) ++field.Row;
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
    const auto named = [&](const std::string& why) {
        error = "\"" + shown.toStdString() + "\" " + why;
        return TOutcome::Failed;
    };
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    if (!size) return named("cannot be read: it is missing or not a regular file");
    const bool kvtml = format == TFormat::Kvtml;
    const std::int64_t largest = kvtml ? LargestKvtmlFile : LargestTextFile;
    if (*size > largest)
        return named("is too large to import (more than " + std::to_string(largest >> 30) +
                     " GiB)");
    std::string readError;
    try {
        if (kvtml) {
            TTable fresh;
            fresh.Format = format;
            TKvtmlReader reader(fresh);
            std::int64_t done = 0;
            TOutcome outcome = TOutcome::Done;
            const auto take = [&](std::string_view piece) {
                // A file that grows while it is read stops at the size it had.
                if (done + static_cast<std::int64_t>(piece.size()) > largest) return false;
                done += static_cast<std::int64_t>(piece.size());
                outcome = reader.Take(piece, readError);
                if (outcome == TOutcome::Done && !Report(progress, done, *size))
                    outcome = TOutcome::Cancelled;
                return outcome == TOutcome::Done;
            };
            if (!Platform::ReadFileInPieces(path, PieceSize, take, &readError))
                return named("cannot be read: " + readError);
            if (outcome == TOutcome::Done) outcome = reader.Finish(readError);
            if (outcome == TOutcome::Failed) return named(readError);
            if (outcome == TOutcome::Done) table = std::move(fresh);
            return outcome;
        }
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(*size));
        bool cancelled = false;
        const auto take = [&](std::string_view piece) {
            if (bytes.size() + piece.size() > static_cast<std::size_t>(largest)) return false;
            bytes.append(piece);
            cancelled = !Report(progress, static_cast<std::int64_t>(bytes.size()), *size * 2);
            return !cancelled;
        };
        if (!Platform::ReadFileInPieces(path, PieceSize, take, &readError))
            return named("cannot be read: " + readError);
        if (cancelled) return TOutcome::Cancelled;
        const std::int64_t half = static_cast<std::int64_t>(bytes.size());
        const TProgress second = [&](std::int64_t done, std::int64_t total) {
            return Report(progress, half + done * half / std::max<std::int64_t>(total, 1),
                          half * 2);
        };
        const TOutcome outcome = ParseTable(bytes, format, table, readError, second);
        if (outcome == TOutcome::Failed) return named(readError);
        return outcome;
    } catch (const std::bad_alloc&) {
        return named("is too large to read (out of memory)");
    }
}

}  // namespace Exchange
