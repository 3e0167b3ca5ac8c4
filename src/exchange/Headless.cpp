// Import and export without a display, for scripts: the same steps as the windows, with the
// boxes' texts on the standard error and a summary line on the standard output.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "exchange/MergeState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/TextEncoding.h"
#include "platform/TextGate.h"

namespace Exchange {

namespace {

// Exit codes beside the plain 0 of success. Unstorable comes back in two cases, nothing imported
// and the rest imported, so the number alone does not say whether the vocabulary changed.
constexpr int Failed = 1, Unstorable = 3;

// Carriage returns become spaces, while line feeds stay: a text of several lines prints as
// several, and only the first carries the prefix.
void PrintLine(const QString& line) {
    QString text = line;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "tolvane: %s\n", text.toLocal8Bit().constData());
}
void PrintCodePage(const std::string& text) { PrintLine(Platform::MessageText(text)); }

// A box's text is a line on the standard error; a question is answered No, so nothing is
// done that the command line did not ask for.
class TConsole final : public Platform::Dialogs {
  public:
    // The dialogs in force are noted before this object takes their place; the other way round it
    // would restore itself. They are held by reference, not owned, and must outlive the console.
    TConsole() : previous_(Platform::dialogs()) { Platform::SetDialogs(this); }
    ~TConsole() override { Platform::SetDialogs(&previous_); }
    // A copy would put the earlier dialogs back when it ends, while the first console is still at
    // work.
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;
    void Information(const std::string& text) override { PrintCodePage(text); }
    bool Question(const std::string& text) override {
        PrintCodePage(text);
        return false;
    }
    // False stands for a cancelled box; the text parameter is left as the caller had it.
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void GeneralError(const std::string& message) override { PrintCodePage(message); }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }

  private:
    Platform::Dialogs& previous_;
};

QString Shown(const std::string& nativeName) { return QFile::decodeName(nativeName.c_str()); }

// A given format wins over the extension: words.txt reads as Anki by itself, but as CSV with
// --format csv. When neither settles it, the message is already printed, so callers just return
// Failed.
std::optional<TFormat> FormatOf(const std::optional<TFormat>& given, const std::string& path) {
    if (given) return given;
    if (std::optional<TFormat> format = FormatOfFile(path)) return format;
    PrintLine(QStringLiteral("cannot tell the format of \"%1\" from its extension; give --format "
                             "kvtml, csv, tsv or anki.")
                  .arg(Shown(path)));
    return std::nullopt;
}

// The learner's language set, without the boxes and the rewrite of a start: a missing file is
// an empty set (written only when the import adds languages).
bool ReadLanguageSet() {
    // Cleared first, so that a missing file really leaves an empty set and a failure below leaves
    // no languages from before.
    VocEngine::ClearLangSet();
    if (!Platform::FileExists("langset.cfg")) return true;
    std::string bytes, error;
    if (!Platform::ReadWholeFile("langset.cfg", bytes, &error)) {
        PrintCodePage(error);
        return false;
    }
    // Parsed into a local set; the engine's own is replaced only after every check below has
    // passed.
    VocEngine::TLangSet set;
    if (!set.Assign(bytes) || !set.HasMagic()) {
        PrintLine(QStringLiteral("\"langset.cfg\" is not a language set; nothing was changed."));
        return false;
    }
    // Slots count from 1, so 0 means that no language has such an id.
    if (const int slot = set.SlotOfUncarriedId()) {
        PrintCodePage("The language \"" + set.Name(slot) +
                      "\" of langset.cfg has the id 01, which a vocabulary file cannot hold; "
                      "nothing was changed (Tolvane's window leaves it out).");
        return false;
    }
    VocEngine::LangSet = set;
    return true;
}

// The vocabulary is opened and saved as the windows do, under the name voc.ini would keep
// (voc.ini itself is not written): a name the code page cannot hold is refused.
bool NameVocabulary(const std::string& path) {
    // The name has to survive the way into the code page and back: if NativeName gives other bytes
    // than `path`, loading and saving would reach for a different file. The limit counts code-page
    // bytes, so 255 pass and 256 are refused.
    bool ok = false;
    const std::string name = CodePage::FromUnicode(Shown(path), &ok);
    if (!ok || name.empty() || name.size() > 255 || Platform::NativeName(name) != path) {
        PrintLine(
            QStringLiteral("the vocabulary's name \"%1\" cannot be used; give one of at most 255 "
                           "characters of the code page.")
                .arg(Shown(path)));
        return false;
    }
    VocEngine::VocSettings.SetVocFileName(name);
    return true;
}

// The load's outcome is taken from the watch, which has to exist before the call: anything told
// while loading counts as failure, and its text has gone through the dialogs already.
bool OpenVocabulary() {
    TSaveWatch watch;
    VocEngine::LoadVocabulary();
    return !watch.told;
}

QString Names(const std::vector<QString>& names) {
    QStringList list;
    for (const QString& name : names) list << name;
    return list.join(QStringLiteral(", "));
}

// The order keeps failures cheap: the file is read and the target vetted before the engine's
// language set and vocabulary are touched, and the plan works on copies. Only ApplyImport writes
// files.
int Import(const TImportCommand& command) {
    const std::optional<TFormat> format = FormatOf(command.Format, command.File);
    if (!format) return Failed;
    TTable table;
    std::string error;
    if (ReadTable(command.File, *format, table, error) != TOutcome::Done) {
        // The reader's error is UTF-8, unlike the texts of the plan and the apply step, so it is
        // turned into the code page before it joins the rest of the sentence.
        PrintCodePage(CodePage::FromUnicode(QString::fromStdString(error)) +
                      "; nothing was imported.");
        return Failed;
    }
    if (const std::optional<std::string> refused = VetImportTarget(command.Into)) {
        PrintCodePage(*refused + " Nothing was imported.");
        return Failed;
    }
    if (!ReadLanguageSet() || !NameVocabulary(command.Into)) return Failed;
    if (Platform::FileExists(command.Into)) {
        if (command.AnyScript) {
            PrintLine(
                QStringLiteral("--any-script makes a new vocabulary, and \"%1\" exists already; "
                               "nothing was imported.")
                    .arg(Shown(command.Into)));
            return Failed;
        }
        if (!OpenVocabulary()) return Failed;
    } else {
        // A new vocabulary starts as an empty table in memory; no file is made here. The encoding
        // must be set before planning, because the merge checks and encodes each field for the
        // vocabulary's encoding.
        VocEngine::ClearVocabulary();
        if (command.AnyScript) Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    }
    TPlan plan;
    // Both tests are needed: a table without a usable word column gives Done with a Refusal, while
    // running out of memory gives Failed, also with a Refusal.
    if (PlanImport(table, plan) != TOutcome::Done || !plan.Refusal.empty()) {
        PrintCodePage(plan.Refusal + " Nothing was imported.");
        return Failed;
    }
    // Every text the import would not store is named, whether the rest is imported or not.
    for (const TUnstorable& field : plan.Unstorable)
        PrintLine(QStringLiteral("\"%1\" row %2 (line %3), column %4: %5.")
                      .arg(Shown(command.File))
                      .arg(field.Row)
                      .arg(field.Line)
                      .arg(field.Column)
                      .arg(QString::fromStdString(LeftOutReason(field))));
    if (!plan.Unstorable.empty() && !command.SkipUnrepresentable) {
        PrintLine(QStringLiteral("%1 texts of the file would not be stored; nothing was "
                                 "imported (--skip-unrepresentable imports the rest).")
                      .arg(plan.Unstorable.size()));
        return Unstorable;
    }
    // The merge runs again from the engine's tables and fills `plan` afresh, so the summary counts
    // what was applied. An empty error means that a failed save has already printed its own text
    // through TConsole. When there is nothing new it is Done without a save.
    if (ApplyImport(table, plan, error) != TOutcome::Done) {
        PrintCodePage(error.empty() ? std::string("Nothing was imported.")
                                    : error + " Nothing was imported.");
        return Failed;
    }
    QString summary =
        QStringLiteral("Imported \"%1\" into \"%2\": %3 new words, %4 new links, %5 new languages")
            .arg(Shown(command.File), Shown(command.Into))
            .arg(plan.NewWords)
            .arg(plan.NewLinks)
            .arg(plan.NewLanguages.size());
    if (!plan.NewLanguages.empty())
        summary += QStringLiteral(" (%1)").arg(Names(plan.NewLanguages));
    summary += QStringLiteral(", %1 rows refused, %2 fields left out.")
                   .arg(plan.RowsRefused)
                   .arg(plan.Unstorable.size());
    std::printf("%s\n", summary.toLocal8Bit().constData());
    return plan.Unstorable.empty() ? 0 : Unstorable;
}

// The format is settled from the target's name before anything is loaded. An empty language list
// passes straight through and means every language that has words.
int Export(const TExportCommand& command) {
    const std::optional<TFormat> format = FormatOf(command.Format, command.To);
    if (!format) return Failed;
    if (!ReadLanguageSet() || !NameVocabulary(command.Vocabulary)) return Failed;
    if (!OpenVocabulary()) return Failed;
    TExportOptions options;
    options.Format = *format;
    options.Languages = command.Languages;
    TExportSummary summary;
    std::string error;
    if (ExportToFile(command.To, options, error, &summary) != TOutcome::Done) {
        PrintCodePage(error + " Nothing was exported.");
        return Failed;
    }
    std::printf(
        "%s\n",
        QStringLiteral("Exported %1 words of %2 languages from \"%3\" to \"%4\" (%5, %6 entries).")
            .arg(summary.Words)
            .arg(summary.Languages)
            .arg(Shown(command.Vocabulary), Shown(command.To), QLatin1String(FormatName(*format)))
            .arg(summary.Entries)
            .toLocal8Bit()
            .constData());
    return 0;
}

// The console stands outside the try block, so it stays installed until the handler is done and is
// removed on either return. Exceptions not derived from std::exception pass through.
template <typename Run>
int Guarded(const Run& run) {
    TConsole console;
    try {
        return run();
    } catch (const std::exception& failure) {
        // Out of memory, say: every step above changes files only through the save routine.
        PrintLine(QString::fromLocal8Bit(failure.what()) +
                  QStringLiteral("; nothing was changed."));
        return Failed;
    }
}

}  // namespace

int RunImport(const TImportCommand& command) {
    const int code = Guarded([&] { return Import(command); });
    // Pushes out the summary line at once, so that it does not wait in the buffer for the
    // program's end.
    std::fflush(stdout);
    return code;
}

int RunExport(const TExportCommand& command) {
    const int code = Guarded([&] { return Export(command); });
    std::fflush(stdout);
    return code;
}

namespace {
// A static inside a function is built at its first use, so the vetting can be set during another
// file's static initialisation whatever the order.
TTargetVetting& Vetting() {
    static TTargetVetting vetting;
    return vetting;
}
}  // namespace

// Replaces the vetting set before; an empty function takes it away, and every target is accepted
// again.
void SetImportTargetVetting(TTargetVetting vetting) { Vetting() = std::move(vetting); }

std::optional<std::string> VetImportTarget(const std::string& path) {
    return Vetting() ? Vetting()(path) : std::nullopt;
}

// Installed with home /h/Tolvane, "a.voc" gives {"/h/Tolvane", "a.voc"}, while "sub/a.voc" has a
// slash and is taken from the working directory. The path is worked out from its text alone, so
// the folder need not exist.
std::pair<std::string, std::string> FolderOf(const std::string& vocabulary, bool installed,
                                             const std::string& home) {
    QString name = Shown(vocabulary);
    if (installed && !name.contains(QLatin1Char('/'))) name = Shown(home) + QLatin1Char('/') + name;
    const QFileInfo info(name);
    return {QFile::encodeName(info.absolutePath()).toStdString(),
            QFile::encodeName(info.fileName()).toStdString()};
}

// All relative names are resolved before the working directory changes, since afterwards they
// would point elsewhere. The strings are rewritten only once the change has worked, so on false
// they are as given. The pointers in `others` must not be null.
bool EnterFolderOf(std::string& vocabulary, const std::vector<std::string*>& others) {
    const auto [folder, name] =
        FolderOf(vocabulary, Platform::RunsInstalled(), Platform::LearnersHome());
    std::vector<QString> absolute;
    for (const std::string* path : others)
        absolute.push_back(QFileInfo(Shown(*path)).absoluteFilePath());
    if (!QDir::setCurrent(Shown(folder))) {
        std::fprintf(stderr,
                     "tolvane: cannot work in the folder \"%s\" of \"%s\"; nothing was "
                     "changed.\n",
                     Shown(folder).toLocal8Bit().constData(),
                     Shown(vocabulary).toLocal8Bit().constData());
        return false;
    }
    vocabulary = name;
    const QDir here(Shown(folder));
    for (std::size_t k = 0; k < others.size(); ++k) {
        // From /d/voc, the file /d/voc/sub/a.csv becomes "sub/a.csv", while /d/a.csv would be
        // "../a.csv" and so keeps its absolute form.
        const QString relative = here.relativeFilePath(absolute[k]);
        *others[k] =
            QFile::encodeName(relative.startsWith(QLatin1String("../")) ? absolute[k] : relative)
                .toStdString();
    }
    return true;
}

// Blank parts are dropped: "English, ,German," gives two names. An option of commas alone gives an
// empty list, which the export reads as every language with words. Names are not checked against
// the language set here.
std::vector<std::string> LanguagesOfOption(const char* option) {
    std::vector<std::string> names;
    for (const QString& part : QString::fromLocal8Bit(option).split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) names.push_back(CodePage::FromUnicode(name));
    }
    return names;
}

}  // namespace Exchange
