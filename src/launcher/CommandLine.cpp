/*
 * Parses the arguments before any application object exists and settles whether the run ends with
 * an exit code or goes on to the windows. One table, HeadlessCommands, feeds the parser, the help
 * text and the choice of command, so an entry added there reaches all three. The chosen entry's
 * function turns its options into a command and hands it to Exchange or Program, which does the
 * work with the learner's folders locked. Code 2 stands for a wrong command line throughout.
 */
#include "launcher/CommandLine.h"

#include <QFile>
#include <QStringList>
#include <cstdio>

#include "exchange/Exchange.h"
#include "launcher/Program.h"

namespace CommandLine {
namespace {

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Shows this help and ends."));
const QCommandLineOption VersionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Shows the version and ends."));

// The toolkit's own options (a session manager restarts a program with -session), left to
// QApplication. Single-dash words, so the parser reads every single-dash word as a long option.
std::vector<QCommandLineOption> ToolkitOptions() {
    std::vector<QCommandLineOption> options;
    // These take the next word as their value. Were "platform" a plain flag, "-platform offscreen"
    // would leave "offscreen" behind as a positional argument.
    for (const char* valued : {"platform", "platformpluginpath", "platformtheme", "plugin",
                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                               "geometry", "style", "stylesheet", "session", "name", "title"})
        options.emplace_back(QString::fromLatin1(valued), QString(), QStringLiteral("value"));
    for (const char* flag : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        options.emplace_back(QString::fromLatin1(flag));
    for (QCommandLineOption& option : options) option.setFlags(QCommandLineOption::HiddenFromHelp);
    return options;
}

// A value name that is not empty is what makes Qt expect a value after the option. The order here
// is name, value name, description, while Qt's constructor takes the description before the value
// name.
QCommandLineOption Valued(const char* name, const char* valueName, const char* description) {
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(valueName));
}

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The arguments as the parser reads them; the raw bytes stay with the commands.
QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The parser skips the first entry as the program's name and fails on an empty list, so an
    // argc of 0 still needs one entry.
    if (arguments.isEmpty()) arguments << QStringLiteral("tolvane");
    return arguments;
}

// One help line with the right part at column 32. A left part of up to 28 characters fits with its
// two leading spaces and at least two after it; a longer one keeps its own line and the right part
// goes to the next. "-h, --help" makes 12 characters, so 20 spaces follow.
QString Indented(const QString& left, const QString& right) {
    constexpr int kColumn = 32;
    QString line = QStringLiteral("  ") + left;
    line += line.size() + 1 < kColumn ? QString(kColumn - line.size(), QLatin1Char(' '))
                                      : QStringLiteral("\n") + QString(kColumn, QLatin1Char(' '));
    return line + right + QLatin1Char('\n');
}

// The text in lines of at most 78 characters, each after the indent.
QString Wrapped(const QString& text, int indent) {
    constexpr int kWidth = 78;
    QString result, line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With an indent of 6, a line holds 72 characters of
        // text. An empty line takes a word of any length, so a longer word is never split and runs
        // past the width.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > kWidth) {
            result += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop writes a line only when the next word overflows it, so the last one is still
    // pending here.
    return result + QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
}

// Gives "-h, --help" for the help option and "--format F" for one with a value: a name of one
// character gets one dash, a longer one two.
QString OptionNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) text += QLatin1Char(' ') + option.valueName();
    return text;
}

}  // namespace

QString Version() { return QStringLiteral(TOLVANE_VERSION); }

namespace {

// --format belongs to both --import and --export.
const QCommandLineOption FormatOption =
    Valued("format", "F", "kvtml, csv, tsv or anki; without it the file name's extension decides.");

// Turns a parsed name back into the bytes the file system uses. An option that was not given has
// an empty value and stays empty, which is how the commands notice a missing name.
std::string Native(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The format --format names; false, told, for a name that is none.
bool FormatOf(const QCommandLineParser& parser, std::optional<Exchange::TFormat>& format) {
    // Without the option, format stays empty and that counts as success: the file name's extension
    // decides later.
    if (!parser.isSet(FormatOption)) return true;
    format = Exchange::FormatNamed(parser.value(FormatOption).toStdString());
    if (format) return true;
    Print(stderr, QStringLiteral("tolvane: Unknown format '") + parser.value(FormatOption) +
                      QStringLiteral("'; kvtml, csv, tsv or anki.\n"));
    return false;
}

}  // namespace

const std::vector<THeadlessCommand>& HeadlessCommands() {
    // Built at the first call and kept until the program ends, so RunWithoutWindows may hold a
    // pointer to an entry.
    static const std::vector<THeadlessCommand> commands{
        {Valued("restore", "FILE", ""),
         {Valued("from", "BACKUP", "")},
         QStringLiteral("--restore FILE --from BACKUP"),
         QStringLiteral("Puts BACKUP, a kept version of FILE from the folder \"backups\" beside "
                        "it, back as FILE; the version it replaces is kept there first."),
         [](const QCommandLineParser&, int argc, char** argv) {
             // The parsed line is ignored: RestoreFromBackup reads both names from argv, because
             // decoding and encoding again could change a name that is in no encoding.
             return Program::RestoreFromBackup(argc, argv);
         }},
        {Valued("import", "FILE", ""),
         {Valued("into", "VOCFILE", ""), QCommandLineOption(QStringLiteral("skip-unrepresentable")),
          QCommandLineOption(QStringLiteral("any-script"))},
         QStringLiteral("--import FILE --into VOCFILE [--format F] [--skip-unrepresentable] "
                        "[--any-script]"),
         QStringLiteral("Adds the words of FILE (KVTML, CSV, TSV or Anki's notes in plain text) "
                        "to the vocabulary VOCFILE, and new languages to langset.cfg; "
                        "--any-script makes a new VOCFILE a vocabulary for any script. Exit 3 "
                        "when texts cannot be stored, each listed: nothing changed, unless "
                        "--skip-unrepresentable imports the rest."),
         [](const QCommandLineParser& parser, int argc, char** argv) {
             Exchange::TImportCommand command;
             command.File = Native(parser.value(QStringLiteral("import")));
             command.Into = Native(parser.value(QStringLiteral("into")));
             command.SkipUnrepresentable = parser.isSet(QStringLiteral("skip-unrepresentable"));
             command.AnyScript = parser.isSet(QStringLiteral("any-script"));
             if (!FormatOf(parser, command.Format)) return 2;
             if (command.File.empty() || command.Into.empty()) {
                 Print(stderr,
                       QStringLiteral("tolvane: --import needs FILE and --into VOCFILE.\n"));
                 return 2;
             }
             // Comes before the locking, since RunWithFoldersLocked locks the working directory as
             // it is when called.
             if (!Exchange::EnterFolderOf(command.Into, {&command.File})) return 1;
             // Capturing command by reference is sound because the function is called before
             // RunWithFoldersLocked returns.
             return Program::RunWithFoldersLocked(
                 argc, argv, [&command] { return Exchange::RunImport(command); });
         }},
        {Valued("export", "VOCFILE", ""),
         {Valued("to", "FILE", ""), Valued("languages", "A,B", "")},
         QStringLiteral("--export VOCFILE --to FILE [--format F] [--languages A,B]"),
         QStringLiteral("Writes the words of the vocabulary VOCFILE to FILE (KVTML, CSV, TSV or "
                        "Anki's notes in plain text), all its languages or those named."),
         [](const QCommandLineParser& parser, int argc, char** argv) {
             Exchange::TExportCommand command;
             command.Vocabulary = Native(parser.value(QStringLiteral("export")));
             command.To = Native(parser.value(QStringLiteral("to")));
             if (!FormatOf(parser, command.Format)) return 2;
             if (command.Vocabulary.empty() || command.To.empty()) {
                 Print(stderr, QStringLiteral("tolvane: --export needs VOCFILE and --to FILE.\n"));
                 return 2;
             }
             const QByteArray languages = parser.value(QStringLiteral("languages")).toLocal8Bit();
             // Tests that the option was given, not that its value has text; without it Languages
             // keeps its default.
             if (parser.isSet(QStringLiteral("languages")))
                 command.Languages = Exchange::LanguagesOfOption(languages.constData());
             if (!Exchange::EnterFolderOf(command.Vocabulary, {&command.To})) return 1;
             return Program::RunWithFoldersLocked(
                 argc, argv, [&command] { return Exchange::RunExport(command); });
         }},
    };
    return commands;
}

QString HelpText() {
    QString text = QStringLiteral(
        "Usage: tolvane [options]\n"
        "Tolvane: a vocabulary with a quiz, task reminders and a notebook for language "
        "learners.\nWithout options it opens its launcher.\n\nOptions:\n");
    text += Indented(OptionNames(HelpOption), HelpOption.description());
    text += Indented(OptionNames(VersionOption), VersionOption.description());
    text += QStringLiteral("\nCommands that need no display:\n");
    for (const THeadlessCommand& command : HeadlessCommands())
        text += QStringLiteral("  ") + command.Synopsis + QLatin1Char('\n') +
                Wrapped(command.Description, 6);
    text += QStringLiteral("  ") + OptionNames(FormatOption) + QLatin1Char('\n') +
            Wrapped(FormatOption.description(), 6);
    return text;
}

std::optional<int> RunWithoutWindows(int argc, char** argv) {
    QCommandLineParser parser;
    // In Qt's default mode "-style" would be read as the letters s, t, y, l and e. The price is
    // that short options cannot be joined: "-hv" is one unknown name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HelpOption);
    parser.addOption(VersionOption);
    // Added once, outside the table: the parser refuses a second option of the same name, and in
    // both entries' Options it would make --import and --export each count as given in the loop
    // below.
    parser.addOption(FormatOption);
    for (const QCommandLineOption& option : ToolkitOptions()) parser.addOption(option);
    for (const THeadlessCommand& command : HeadlessCommands()) {
        parser.addOption(command.Name);
        for (const QCommandLineOption& option : command.Options) parser.addOption(option);
    }
    // parse() only reports an error, where process() would end the program itself.
    if (!parser.parse(Arguments(argc, argv))) {
        Print(stderr, QStringLiteral("tolvane: ") + parser.errorText() + QStringLiteral("\n\n") +
                          HelpText());
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr, QStringLiteral("tolvane: Unexpected argument '") +
                          parser.positionalArguments().constFirst() + QStringLiteral("'.\n\n") +
                          HelpText());
        return 2;
    }
    // Help goes before the version and the commands, so "--help --import FILE" prints the help and
    // imports nothing. An unknown option has already ended the run with 2.
    if (parser.isSet(HelpOption)) {
        Print(stdout, HelpText());
        return 0;
    }
    if (parser.isSet(VersionOption)) {
        Print(stdout, QStringLiteral("Tolvane %1\n").arg(Version()));
        return 0;
    }
    const THeadlessCommand* chosen = nullptr;
    for (const THeadlessCommand& command : HeadlessCommands()) {
        bool given = parser.isSet(command.Name);
        // A further option alone also selects its command: "--into V" chooses --import, whose
        // function then reports the missing FILE. For the same reason "--restore A --to B" counts
        // as two commands and is refused.
        for (const QCommandLineOption& option : command.Options) given |= parser.isSet(option);
        if (!given) continue;
        if (chosen) {
            Print(stderr, QStringLiteral("tolvane: ") + chosen->Synopsis + QStringLiteral(" and ") +
                              command.Synopsis + QStringLiteral(" cannot run together.\n\n") +
                              HelpText());
            return 2;
        }
        chosen = &command;
    }
    if (chosen) return chosen->Run(parser, argc, argv);
    // Reached only when no command was chosen, so --format stands alone or beside the toolkit's
    // options.
    if (parser.isSet(FormatOption)) {
        Print(stderr, QStringLiteral("tolvane: --format belongs to --import or --export.\n\n") +
                          HelpText());
        return 2;
    }
    // No code is not the same as code 0: Program::Run returns at once on any code, and goes on to
    // create the QApplication only when there is none.
    return std::nullopt;
}

}  // namespace CommandLine
