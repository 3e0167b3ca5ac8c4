// `make bench`: loading, saving, lookups, the Teacher's selection, the word lists and the
// program's start, on generated vocabularies of 1,000 to 1,000,000 words, each beside the
// plain file transfer of the same file measured in the same run. Ends with one table.
//
// Everything in-process runs in one offscreen application holding the real windows; the start
// and the memory of a load are measured in fresh child processes (tolvane_start_probe).
// Repetitions of all benchmarks are interleaved in random order, so that a machine whose load
// changes during the run shifts a figure and its yardstick alike.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "PaintWatch.h"
#include "Scheduling.h"
#include "Summary.h"
#include "VocGenerator.h"
#include "engine/Collation.h"
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "exchange/SyncMerge.h"
#include "launcher/Program.h"
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/Statistics.h"
#include "teacher/Study.h"
#include "teacher/Teacher.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/WordListBox.h"

extern char** environ;

namespace {

using namespace VocEngine;
using Summary::TRow;
using Summary::TUnit;

constexpr std::int32_t AllSizes[] = {1000, 10000, 100000, 1000000};
std::vector<std::int32_t> Sizes(std::begin(AllSizes), std::end(AllSizes));
constexpr std::int32_t Largest = 1000000;
constexpr int AskedBefore = 10000;

// ---- The vocabularies ----

struct TSize {
    std::int32_t Words = 0;
    std::string File;  // the generated vocabulary
    std::uint64_t FileBytes = 0;
    std::string Bytes;      // its bytes, for the plain write
    std::string SaveFile;   // where SaveVocabulary writes
    std::string PlainFile;  // where the plain write writes
    TVocabulary Table;      // kept here while Vocabulary holds another size
    std::string LastText;
    std::uint8_t LastLang = 0;
};

std::map<std::int32_t, TSize> sizes;
// The same vocabularies for any script: the words of every other language in Cyrillic letters,
// in UTF-8 under the second header. Kept under the negative size.
std::int32_t inTable = 0;  // the size whose words Vocabulary holds (negative: for any script)
BenchSupport::AnsweringUser user;
std::string dataDir;

void ParkTable() {
    if (inTable != 0) {
        sizes[inTable].Table.swap(Vocabulary);
        inTable = 0;
    }
    ClearVocabulary();
}

// The two-language vocabulary of a million words (500,000 in each list) is kept under its own
// key; its benchmarks are named by its size.
constexpr std::int32_t Pairs = 2;

std::int32_t Words(std::int32_t key) { return key == Pairs ? Largest : key < 0 ? -key : key; }

void SetEncodingOf(std::int32_t key) {
    Platform::SetVocabularyEncoding(key < 0 ? Platform::TextEncoding::Utf8
                                            : Platform::TextEncoding::CodePage);
}

// Vocabulary holds the words of size n as LoadVocabulary leaves them, with the id map built
// (as after the first lookup), all outside the timing.
void UseTable(std::int32_t n) {
    if (inTable != n) {
        ParkTable();
        Vocabulary.swap(sizes[n].Table);
        inTable = n;
    }
    SetEncodingOf(n);
    WordCount = Words(n);
    NextId = Words(n) + 1;
    TableReplaced();
    IndexOfId(1);
}

// A classic text in UTF-8 (č, á ... two bytes each), for every other language with its Latin
// small letters made Cyrillic ones.
std::string InUtf8(const std::string& text, bool cyrillic) {
    QString out;
    for (const char c : text) {
        if (cyrillic && c >= 'a' && c <= 'z')
            out += QChar(static_cast<char16_t>(0x430 + (c - 'a')));
        else
            out += CodePage::ToUnicode(static_cast<unsigned char>(c));
    }
    return out.toStdString();
}

void PrepareAnyScript(std::int32_t n) {
    const TSize& classic = sizes[n];
    TSize& s = sizes[-n];
    s.Words = n;
    s.Table = classic.Table;
    for (TVocWord& word : s.Table) {
        const bool cyrillic = (word.Lang - BenchData::Languages[0].Id) % 2 != 0;
        word.Word = InUtf8(word.Word.str(), cyrillic);
        word.Pron = InUtf8(word.Pron.str(), cyrillic);
    }
    Vocabulary.swap(s.Table);
    WordCount = n;
    Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    s.Bytes = VocabularyBytes();
    Platform::SetVocabularyEncoding(Platform::TextEncoding::CodePage);
    Vocabulary.swap(s.Table);
    WordCount = 0;
    TVocabulary check;
    if (!ParseVocabulary(s.Bytes, check) || check.size() != static_cast<std::size_t>(n))
        throw std::runtime_error("the vocabulary for any script of " + std::to_string(n) +
                                 " words does not load");
    s.File = dataDir + "any-" + std::to_string(n) + ".voc";
    std::ofstream(s.File, std::ios::binary | std::ios::trunc) << s.Bytes;
    s.FileBytes = BenchSupport::FileSize(s.File);
    s.SaveFile = dataDir + "work/save-any-" + std::to_string(n) + ".voc";
    s.PlainFile = dataDir + "work/plain-any-" + std::to_string(n) + ".voc";
    s.LastText = s.Table.back().Word.str();
    s.LastLang = s.Table.back().Lang;
}

void PreparePairs() {
    TSize& s = sizes[Pairs];
    s.Words = Largest;
    s.File = BenchSupport::TwoLanguageFile(Largest);
    s.FileBytes = BenchSupport::FileSize(s.File);
    std::ifstream in(s.File, std::ios::binary);
    s.Bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!ParseVocabulary(s.Bytes, s.Table) || s.Table.size() != static_cast<std::size_t>(Largest))
        throw std::runtime_error("the generated two-language file does not load");
    s.SaveFile = dataDir + "work/save-pairs.voc";
    s.PlainFile = dataDir + "work/plain-pairs.voc";
    s.LastText = s.Table.back().Word.str();
    s.LastLang = s.Table.back().Lang;
}

void PrepareSize(std::int32_t n) {
    TSize& s = sizes[n];
    s.Words = n;
    s.File = BenchSupport::VocabularyFile(n);
    s.FileBytes = BenchSupport::FileSize(s.File);
    std::ifstream in(s.File, std::ios::binary);
    s.Bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!ParseVocabulary(s.Bytes, s.Table) || s.Table.size() != static_cast<std::size_t>(n))
        throw std::runtime_error("the generated file of " + std::to_string(n) +
                                 " words does not load");
    s.SaveFile = dataDir + "work/save-" + std::to_string(n) + ".voc";
    s.PlainFile = dataDir + "work/plain-" + std::to_string(n) + ".voc";
    s.LastText = s.Table.back().Word.str();
    s.LastLang = s.Table.back().Lang;
    PrepareAnyScript(n);
}

// A box during a benchmark means the operation failed (a save that could not write...).
void CheckNoBox(benchmark::State& state) {
    if (user.Seen.empty()) return;
    state.SkipWithError(("a box appeared: " + user.Seen.front()).c_str());
    user.Seen.clear();
}

// ---- The benchmarks ----

void PlainReadScan(benchmark::State& state, std::int32_t n) {
    const TSize& s = sizes[n];
    for (auto _ : state) benchmark::DoNotOptimize(BenchSupport::ReadAndScan(s.File));
}

// The same into memory touched before: the reading and scanning alone, without the cost of
// first touching fresh memory, which on some machines (this VM among them) varies tenfold.
void PlainReadScanWarm(benchmark::State& state, std::int32_t n) {
    const TSize& s = sizes[n];
    std::string buffer;
    BenchSupport::ReadAndScan(s.File, &buffer);
    for (auto _ : state) benchmark::DoNotOptimize(BenchSupport::ReadAndScan(s.File, &buffer));
}

void PlainWriteSync(benchmark::State& state, std::int32_t n) {
    const TSize& s = sizes[n];
    for (auto _ : state) BenchSupport::WriteAndSync(s.PlainFile, s.Bytes);
}

void Load(benchmark::State& state, std::int32_t n) {
    // From an empty table, as at program start; the table is freed outside the timing.
    ParkTable();
    VocSettings.SetVocFileName(sizes[n].File);
    for (auto _ : state) {
        LoadVocabulary();
        state.PauseTiming();
        if (WordCount != Words(n)) {
            state.SkipWithError("the load did not give every word");
            break;
        }
        ClearVocabulary();
        state.ResumeTiming();
    }
    CheckNoBox(state);
}

// The parts of a load and a save, to tell the reading and writing from the rest.
void ParseOnly(benchmark::State& state, std::int32_t n) {
    const TSize& s = sizes[n];
    for (auto _ : state) {
        TVocabulary words;
        ParseVocabulary(s.Bytes, words);
        state.PauseTiming();
        TVocabulary().swap(words);
        state.ResumeTiming();
    }
}

void BytesOnly(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    for (auto _ : state) {
        std::string bytes = VocabularyBytes();
        state.PauseTiming();
        if (bytes.size() != sizes[n].Bytes.size()) {
            state.SkipWithError("the bytes differ from the file");
            break;
        }
        std::string().swap(bytes);
        state.ResumeTiming();
    }
}

// Saves keep backups, as for a learner: each keeps the old version in "backups" (a link) and,
// once the newest 20 of today are there, removes the oldest. The folder is filled before the
// first timing, so that every timed save pays for that removal too, as the 21st save of a day
// and every later one does.
void FillBackups(const std::string& file, const std::function<void()>& save) {
    while (Platform::BackupsOf(file).size() < static_cast<std::size_t>(Platform::KeptVersions))
        save();
}

void Replace(benchmark::State& state, std::int32_t n, Platform::TOldVersion old) {
    const TSize& s = sizes[n];
    // A file of its own: written here, the vocabulary's save file would be one changed by
    // another program, and the next save would ask about it.
    const std::string file =
        s.SaveFile + (old == Platform::TOldVersion::KeepBackup ? ".replaced" : ".nobackup");
    const auto replace = [&] { return Platform::ReplaceFile(file, s.Bytes, nullptr, old); };
    if (old == Platform::TOldVersion::KeepBackup) FillBackups(file, replace);
    for (auto _ : state)
        if (!replace()) {
            state.SkipWithError("the file was not replaced");
            break;
        }
    CheckNoBox(state);
}

void Save(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    VocSettings.SetVocFileName(sizes[n].SaveFile);
    FillBackups(sizes[n].SaveFile, [] { SaveVocabulary(); });
    for (auto _ : state) SaveVocabulary();
    CheckNoBox(state);
}

// What a vocabulary does once per table, at its first list: the order of all its words. For a
// vocabulary for any script (n < 0) in the locale the benchmark runs in (the C locale: the folded
// texts' bytes) or in `locale`, whose order is ICU's collation.
void RankWords(benchmark::State& state, std::int32_t n, const char* locale = nullptr) {
    const QLocale before;
    if (locale != nullptr) QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    UseTable(n);
    for (auto _ : state) {
        TableReplaced();
        benchmark::DoNotOptimize(Collation::WordOrder().size());
    }
    QLocale::setDefault(before);
}

// ---- Import and export ----

constexpr std::int32_t ExchangeRows = 100000;

// A file of `rows` rows in two languages, every word new to an empty vocabulary.
std::string ExchangeFile(Exchange::TFormat format, std::int32_t rows) {
    std::string out;
    if (format == Exchange::TFormat::Kvtml) {
        out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvtml version=\"2.0\"><identifiers>"
            "<identifier id=\"0\"><name>English</name></identifier>"
            "<identifier id=\"1\"><name>German</name></identifier></identifiers><entries>";
        for (std::int32_t i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            out += "<entry id=\"" + n + "\"><translation id=\"0\"><text>word" + n +
                   "</text></translation><translation id=\"1\"><text>Wort" + n +
                   "</text></translation></entry>\n";
        }
        return out + "</entries></kvtml>\n";
    }
    out = "English,German\n";
    for (std::int32_t i = 0; i < rows; ++i)
        out += "word" + std::to_string(i) + ",Wort" + std::to_string(i) + "\n";
    return out;
}

// Reading the file, planning and applying the import into an empty vocabulary, its one save
// included; the table is emptied outside the timing.
void ImportRows(benchmark::State& state, Exchange::TFormat format) {
    const std::string file = dataDir + "work/import." + Exchange::FormatExtension(format);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << ExchangeFile(format, ExchangeRows);
    for (auto _ : state) {
        state.PauseTiming();
        ParkTable();
        VocSettings.SetVocFileName(dataDir + "work/imported.voc");
        LangSet = TLangSet();
        LangSet.SetMagic();
        LangSet.SetId(1, 'E');
        LangSet.SetName(1, "English");
        LangSet.SetId(2, 'G');
        LangSet.SetName(2, "German");
        state.ResumeTiming();
        Exchange::TTable table;
        Exchange::TPlan plan;
        std::string error;
        if (Exchange::ReadTable(file, format, table, error) != Exchange::TOutcome::Done ||
            Exchange::ApplyImport(table, plan, error) != Exchange::TOutcome::Done ||
            WordCount != 2 * ExchangeRows) {
            state.SkipWithError(("the import failed: " + error).c_str());
            break;
        }
    }
    ParkTable();
    CheckNoBox(state);
}

void ExportWords(benchmark::State& state, Exchange::TFormat format) {
    UseTable(ExchangeRows);
    const std::string file = dataDir + "work/exported." + Exchange::FormatExtension(format);
    for (auto _ : state) {
        std::string error;
        if (Exchange::ExportToFile(file, {format, {}}, error) != Exchange::TOutcome::Done) {
            state.SkipWithError(("the export failed: " + error).c_str());
            break;
        }
    }
    CheckNoBox(state);
}

void FindLastWord(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    const TSize& s = sizes[n];
    std::int32_t id = 0;
    if (FindWord(s.LastText, s.LastLang, id) != n - 1)
        state.SkipWithError("the last word was not found");
    for (auto _ : state) benchmark::DoNotOptimize(FindWord(s.LastText, s.LastLang, id));
}

// Every iteration is the first word added after a load: the word is taken off again outside
// the timing, and the table keeps the room the reader left it.
void AddWordAndSave(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    VocSettings.SetVocFileName(sizes[n].SaveFile);
    const std::string text = "benchword";
    for (auto _ : state) {
        std::int32_t id = 0;
        AddWord(text, BenchData::Languages[0].Id, "", TEquls(), id, TNotes());
        SaveVocabulary();
        state.PauseTiming();
        if (WordCount != n + 1) {
            state.SkipWithError("the word was not added");
            break;
        }
        Vocabulary.resize(static_cast<std::size_t>(n));
        WordCount = n;
        NextId = n + 1;
        TableReplaced();
        state.ResumeTiming();
    }
    IndexOfId(1);
    CheckNoBox(state);
}

// ---- The answer history ----

void StartTeacher();

// n answers spread over the last three years, two in three exact, as after long use.
AnswerHistory::TAnswers MadeAnswers(std::int32_t n) {
    const std::int32_t today = Platform::Today();
    AnswerHistory::TAnswers answers;
    answers.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const bool exact = i % 3 != 0;
        answers.push_back({today - 1095 + i * 1095 / n, 1 + i % 100000,
                           static_cast<std::uint8_t>(exact ? 100 : i % 100), exact});
    }
    return answers;
}

std::string HistoryVocabulary(std::int32_t n) {
    return dataDir + "work/history-" + std::to_string(n) + ".voc";
}

// What every checked answer costs: the record added and the whole history saved, its backups
// kept as for a learner (the folder filled first, as in Save).
void RecordAnswer(benchmark::State& state, std::int32_t n) {
    VocSettings.SetVocFileName(HistoryVocabulary(n));
    AnswerHistory::ReplaceAnswers(MadeAnswers(n));
    FillBackups(AnswerHistory::FileName(), [] { AnswerHistory::SaveHistory(); });
    for (auto _ : state) AnswerHistory::RecordAnswer(1, true, 100);
    AnswerHistory::ClearAnswerHistory();
    CheckNoBox(state);
}

// A conflict copy merged: two devices each changed one word in a hundred and added as many
// under the same new ids, and both cut and joined links.
void MergeConflictCopy(benchmark::State& state, std::int32_t n) {
    BenchData::GenerateVocabulary(n);
    const TVocabulary base = Vocabulary;
    TVocabulary ours = base, theirs = base;
    const auto change = [n](TVocabulary& table, const char* side) {
        for (std::int32_t k = 0; k < n; k += 100) {
            TVocWord& word = table[static_cast<std::size_t>(k)];
            word.Word = std::string(side) + std::to_string(k);
            word.Score = static_cast<std::uint8_t>(word.Score + 1);
            if (!word.Equls.empty()) word.Equls.erase(word.Equls.begin());
            word.Notes = TNotes();
            TVocWord added;
            added.Id = n + 1 + k / 100;
            added.Word = std::string(side) + "+" + std::to_string(k);
            added.Lang = word.Lang;
            added.Equls.push_back(word.Id);
            table.push_back(std::move(added));
        }
    };
    change(ours, "o");
    change(theirs, "t");
    std::size_t words = 0;
    for (auto _ : state) words = SyncMerge::MergeVocabularies(base, ours, theirs).Words.size();
    if (words != ours.size() + static_cast<std::size_t>(n / 100 + (n % 100 != 0)))
        state.SkipWithError("the merge lost or doubled words");
    ClearVocabulary();
}

// The answers of three devices' histories counted as one (n in all), with renumberings.
void UnionOfHistories(benchmark::State& state, std::int32_t n) {
    const AnswerHistory::TAnswers all = MadeAnswers(n);
    AnswerHistory::TAnswers parts[3];
    for (std::size_t i = 0; i < all.size(); ++i) parts[i % 3].push_back(all[i]);
    const std::vector<std::pair<std::string, const AnswerHistory::TAnswers*>> files = {
        {"AAAAAAA", &parts[0]}, {"BBBBBBB", &parts[1]}, {"CCCCCCC", &parts[2]}};
    // As many renumbered words as the merge above makes at 100,000 words.
    AnswerHistory::TRenumbers renumbers;
    for (std::int32_t k = 0; k < 1000; ++k)
        renumbers.push_back({k % 2 ? "BBBBBBB" : "CCCCCCC", 1 + k * 97, 100001 + k,
                             static_cast<std::uint32_t>(parts[1].size() / 2)});
    std::size_t answers = 0;
    for (auto _ : state) answers = AnswerHistory::Union(files, renumbers).size();
    if (answers != all.size()) state.SkipWithError("the union lost or doubled answers");
}

// The first look at the statistics after a start: the history file read.
void ReadHistory(benchmark::State& state, std::int32_t n) {
    VocSettings.SetVocFileName(HistoryVocabulary(n));
    AnswerHistory::ReplaceAnswers(MadeAnswers(n));
    AnswerHistory::SaveHistory();
    for (auto _ : state) {
        state.PauseTiming();
        AnswerHistory::ClearAnswerHistory();
        state.ResumeTiming();
        if (AnswerHistory::Answers().size() < static_cast<std::size_t>(n)) {
            state.SkipWithError("the history was not read whole");
            break;
        }
    }
    AnswerHistory::ClearAnswerHistory();
    CheckNoBox(state);
}

// What the open "Statistics" window counts again after each answer: n words and n answers.
void CountStatistics(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    StartTeacher();
    const AnswerHistory::TAnswers answers = MadeAnswers(n);
    const std::int32_t today = Platform::Today();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Statistics::SummariseWords());
        benchmark::DoNotOptimize(Statistics::DailyCounts(answers, today, 365));
    }
}

void StartTeacher() {
    Teacher::ClearTeacher();
    Platform::SeedRandom(20261215u);
    for (int i = 0; i < AskedBefore; ++i) Teacher::SelectNextWord();
}

void SelectNext(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    StartTeacher();
    for (auto _ : state) benchmark::DoNotOptimize(Teacher::SelectNextWord());
    CheckNoBox(state);
}

// "Due words first" where one word in ten was answered before, half of those due today: each
// selection plans the day over the schedule. The asked words are drawn first without it.
void SelectNextDueFirst(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    VocSettings.SetVocFileName(sizes[n].SaveFile);
    const std::int32_t today = Platform::Today();
    Schedule::TEntries entries;
    for (std::size_t i = 0; i < Vocabulary.size(); i += 10)
        entries.push_back(Schedule::FromLadder(Vocabulary[i].Id,
                                               today + static_cast<std::int32_t>(i / 10 % 2), 1,
                                               Schedule::CheckOf(Vocabulary[i].Word)));
    BenchSupport::SortOnePerId(entries);
    StartTeacher();
    Schedule::ReplaceEntries(std::move(entries));
    LearningOptions::Options.DueWordsFirst = true;
    for (auto _ : state) benchmark::DoNotOptimize(Teacher::SelectNextWord());
    LearningOptions::Options.DueWordsFirst = false;
    CheckNoBox(state);
}

// The Study window's session begun over n words, the first two languages (every word new, the
// limit lifted): the table walked once, due and new words ranked.
void StudyBegin(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    VocSettings.SetVocFileName(HistoryVocabulary(n));
    AnswerHistory::ReplaceAnswers({});
    Schedule::ReplaceEntries({});
    const std::uint8_t first = BenchData::Languages[0].Id, second = BenchData::Languages[1].Id;
    for (auto _ : state) {
        Study::Begin(first, second, Study::TDirection::FirstToSecond, Study::MostNewPerDay);
        if (!Study::Current()) {
            state.SkipWithError("nothing to study");
            break;
        }
    }
    Study::ClearStudy();
    AnswerHistory::ClearAnswerHistory();
    CheckNoBox(state);
}

// One review of the Study window's multiple choice, from the key to the next word: the answer
// recorded and saved with the schedule, the score raised, the next word's options drawn from n
// words. The history and schedule grow by one record a review, as in a session.
void StudyReview(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    VocSettings.SetVocFileName(HistoryVocabulary(n));
    AnswerHistory::ReplaceAnswers({});
    Schedule::ReplaceEntries({});
    Study::Begin(BenchData::Languages[0].Id, BenchData::Languages[1].Id,
                 Study::TDirection::FirstToSecond, Study::MostNewPerDay);
    for (auto _ : state) {
        const Study::TQuestion* question = Study::Current();
        if (!question) {
            state.SkipWithError("the session ran out of words");
            break;
        }
        benchmark::DoNotOptimize(Study::AnswerChoice(question->RightOption));
    }
    Study::ClearStudy();
    AnswerHistory::ClearAnswerHistory();
    CheckNoBox(state);
}

void ShowVocabularyPage() {
    if (!VocabularyForm->isVisible()) {
        TPaintWatch watch(VocabularyForm);
        VocabularyForm->ShowWindow();
        watch.Wait();
    }
    VocabularyForm->findChild<QTabWidget*>(QStringLiteral("TabbedVocabulary"))->setCurrentIndex(1);
    QApplication::processEvents();
}

// The lists refilled and painted again, as the learner sees them after a change of language.
void RefreshPanels(benchmark::State& state, std::int32_t n, std::uint8_t lang1,
                   std::uint8_t lang2) {
    UseTable(n);
    Collation::WordOrder();  // made once per table, measured by itself
    ShowVocabularyPage();
    VocabularyForm->findChild<QCheckBox*>(QStringLiteral("ShowHiddenCheck"))->setChecked(false);
    VocabularyForm->Lang1Id = lang1;
    VocabularyForm->Lang2Id = lang2;
    for (auto _ : state) {
        TPaintWatch watch(VocabularyForm);
        VocabularyForm->RefreshWordPanels();
        if (!watch.Wait()) state.SkipWithError("the lists were not painted");
    }
    state.counters["List1"] =
        VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"))->Count();
    state.counters["List2"] =
        VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List2"))->Count();
    CheckNoBox(state);
}

// The window shown (its lists filled, a word asked) until it is painted.
void ShowVocabulary(benchmark::State& state, std::int32_t n) {
    UseTable(n);
    ShowVocabularyPage();
    for (auto _ : state) {
        state.PauseTiming();
        VocabularyForm->hide();
        QApplication::processEvents();
        state.ResumeTiming();
        TPaintWatch watch(VocabularyForm);
        VocabularyForm->ShowWindow();
        if (!watch.Wait()) state.SkipWithError("the window was not painted");
    }
    CheckNoBox(state);
}

// ---- The two-language million ----

// Processes that do nothing but compute, one per core of this machine, for as long as the
// object lives: what a learner's other programs (a browser, a build) do beside a save. Each is
// a program of its own: a fork of this process would share its million words copy-on-write, and
// every page the save then writes would be copied first, which no other program causes.
class TCpuHog {
  public:
    TCpuHog() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        char shell[] = "/bin/sh", flag[] = "-c", loop[] = "while :; do :; done";
        char* argv[] = {shell, flag, loop, nullptr};
        for (unsigned i = 0; i < cores; ++i) {
            pid_t pid = 0;
            if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0)
                pids_.push_back(pid);
        }
    }
    ~TCpuHog() {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    TCpuHog(const TCpuHog&) = delete;
    TCpuHog& operator=(const TCpuHog&) = delete;

  private:
    std::vector<pid_t> pids_;
};

void PlainWriteSyncHog(benchmark::State& state, std::int32_t n) {
    TCpuHog hog;
    PlainWriteSync(state, n);
}

void SaveHog(benchmark::State& state, std::int32_t n) {
    TCpuHog hog;
    Save(state, n);
}

// The window as the start leaves it for the two-language vocabulary: English and German,
// AutoSwap ticked, "Show Hidden" not, the "My Vocabulary" page.
void ShowPairsWindow() {
    UseTable(Pairs);
    ShowVocabularyPage();
    VocabularyForm->findChild<QCheckBox*>(QStringLiteral("AutoSwapCheck"))->setChecked(true);
    VocabularyForm->findChild<QCheckBox*>(QStringLiteral("ShowHiddenCheck"))->setChecked(false);
    // As the window's showing sets them: the stored names in the boxes, no change handler.
    VocSettings.SetLang1Name(BenchData::Languages[0].Name);
    VocSettings.SetLang2Name(BenchData::Languages[1].Name);
    for (QComboBox* box : {VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang1")),
                           VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang2"))}) {
        const QSignalBlocker quiet(box);
        box->setEditText(QString::fromLatin1(
            box == VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang1"))
                ? BenchData::Languages[0].Name
                : BenchData::Languages[1].Name));
    }
    VocabularyForm->Lang1Id = BenchData::Languages[0].Id;
    VocabularyForm->Lang2Id = BenchData::Languages[1].Id;
    VocabularyForm->RefreshWordPanels();
    QApplication::processEvents();
}

// Runs `change` and waits until the window has painted its lists again.
void TimePaintedChange(benchmark::State& state, const std::function<void(int)>& change) {
    int step = 0;
    for (auto _ : state) {
        TPaintWatch watch(VocabularyForm);
        change(step++);
        if (!watch.Wait()) state.SkipWithError("the lists were not painted");
    }
    state.counters["List1"] =
        VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"))->Count();
    state.counters["List2"] =
        VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List2"))->Count();
    CheckNoBox(state);
}

// The learner chooses the second box's language in the first: AutoSwap swaps the two.
void PairsSwap(benchmark::State& state) {
    ShowPairsWindow();
    const QString names[] = {QString::fromLatin1(BenchData::Languages[1].Name),
                             QString::fromLatin1(BenchData::Languages[0].Name)};
    TimePaintedChange(state, [&](int step) {
        VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang1"))
            ->setEditText(names[step % 2]);
    });
    ShowPairsWindow();
}

// The second box alone (AutoSwap not ticked), between German and the universal language, whose
// list holds every word that is not hidden.
void PairsSecondLanguage(benchmark::State& state) {
    ShowPairsWindow();
    VocabularyForm->findChild<QCheckBox*>(QStringLiteral("AutoSwapCheck"))->setChecked(false);
    const QString names[] = {QStringLiteral("Universal"),
                             QString::fromLatin1(BenchData::Languages[1].Name)};
    TimePaintedChange(state, [&](int step) {
        VocabularyForm->findChild<QComboBox*>(QStringLiteral("Lang2"))
            ->setEditText(names[step % 2]);
    });
    ShowPairsWindow();
}

void PairsShowHidden(benchmark::State& state) {
    ShowPairsWindow();
    TimePaintedChange(state, [](int) {
        VocabularyForm->findChild<QCheckBox*>(QStringLiteral("ShowHiddenCheck"))->click();
    });
    ShowPairsWindow();
}

int findKeys = 1;  // the keys of one iteration of PairsFindWordKey

// The last line of the first list typed into "Find word" a key at a time: each key searches
// from the top of the list down to that line. The figure is the time of one key.
void PairsFindWordKey(benchmark::State& state) {
    ShowPairsWindow();
    TWordListBox* list = VocabularyForm->findChild<TWordListBox*>(QStringLiteral("List1"));
    const QString last =
        Platform::ToQt(list->Line(list->Count() - 1), Platform::TextKind::VocabularyText);
    for (auto _ : state) {
        state.PauseTiming();
        VocabularyForm->findChild<QLineEdit*>(QStringLiteral("FindWord"))->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        for (qsizetype k = 1; k <= last.size(); ++k) {
            VocabularyForm->findChild<QLineEdit*>(QStringLiteral("FindWord"))
                ->setText(last.left(k));
            QApplication::processEvents();
        }
    }
    findKeys = static_cast<int>(last.size());
    state.counters["Keys"] = static_cast<double>(last.size());
    state.counters["Top"] = list->TopIndex();
    VocabularyForm->findChild<QLineEdit*>(QStringLiteral("FindWord"))->clear();
    CheckNoBox(state);
}

std::string Name(const char* operation, std::int32_t n) {
    return std::string(operation) + "/" + std::to_string(n);
}

void Register() {
    // The memory model: a simulated year of 200 learners (once), and a fit of 10,000 answers.
    benchmark::RegisterBenchmark("Scheduling", Scheduling::Simulate)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("SchedulingFit/10000", Scheduling::FitTenThousand)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Iterations(1);
    for (const std::int32_t n : Sizes) {
        const bool large = n >= Largest;
        const auto add = [&](const char* operation, auto body, int repetitions, int fixedIterations,
                             benchmark::TimeUnit unit) {
            auto* b = benchmark::RegisterBenchmark(Name(operation, n).c_str(), body);
            b->Unit(unit)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);
            if (fixedIterations > 0)
                b->Iterations(fixedIterations);
            else
                b->MinTime(0.05);
        };
        const int reps = 7;
        const int once = large ? 1 : 0;
        add(
            "PlainReadScan", [n](benchmark::State& s) { PlainReadScan(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "PlainReadScanWarm", [n](benchmark::State& s) { PlainReadScanWarm(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "PlainWriteSync", [n](benchmark::State& s) { PlainWriteSync(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "LoadVocabulary", [n](benchmark::State& s) { Load(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "SaveVocabulary", [n](benchmark::State& s) { Save(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "ParseVocabulary", [n](benchmark::State& s) { ParseOnly(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "VocabularyBytes", [n](benchmark::State& s) { BytesOnly(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "ReplaceFile",
            [n](benchmark::State& s) { Replace(s, n, Platform::TOldVersion::KeepBackup); }, reps,
            once, benchmark::kMillisecond);
        add(
            "ReplaceFileNoBackup",
            [n](benchmark::State& s) { Replace(s, n, Platform::TOldVersion::NoBackup); }, reps,
            once, benchmark::kMillisecond);
        add(
            "FindWordLast", [n](benchmark::State& s) { FindLastWord(s, n); }, 7, 0,
            benchmark::kMicrosecond);
        add(
            "AddWordAndSave", [n](benchmark::State& s) { AddWordAndSave(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "SelectNextWord", [n](benchmark::State& s) { SelectNext(s, n); }, 9, 1000,
            benchmark::kMicrosecond);
        add(
            "SelectNextWordDueFirst", [n](benchmark::State& s) { SelectNextDueFirst(s, n); }, 5, 20,
            benchmark::kMillisecond);
        add(
            "RecordAnswer", [n](benchmark::State& s) { RecordAnswer(s, n); }, reps, 0,
            benchmark::kMillisecond);
        add(
            "MergeConflictCopy", [n](benchmark::State& s) { MergeConflictCopy(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "StudyBegin", [n](benchmark::State& s) { StudyBegin(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "StudyReview", [n](benchmark::State& s) { StudyReview(s, n); }, reps, 50,
            benchmark::kMillisecond);
        add(
            "ReadHistory", [n](benchmark::State& s) { ReadHistory(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "UnionOfHistories", [n](benchmark::State& s) { UnionOfHistories(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "CountStatistics", [n](benchmark::State& s) { CountStatistics(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "RefreshWordPanels",
            [n](benchmark::State& s) {
                RefreshPanels(s, n, BenchData::Languages[0].Id, BenchData::Languages[1].Id);
            },
            reps, once, benchmark::kMillisecond);
        add(
            "RefreshWordPanelsAll",
            [n](benchmark::State& s) { RefreshPanels(s, n, UniversalLang, UniversalLang); }, reps,
            once, benchmark::kMillisecond);
        add(
            "ShowVocabularyWindow", [n](benchmark::State& s) { ShowVocabulary(s, n); }, reps, once,
            benchmark::kMillisecond);
        // The same vocabulary for any script.
        add(
            "PlainReadScanAnyScript", [n](benchmark::State& s) { PlainReadScan(s, -n); }, reps,
            once, benchmark::kMillisecond);
        add(
            "PlainWriteSyncAnyScript", [n](benchmark::State& s) { PlainWriteSync(s, -n); }, reps,
            once, benchmark::kMillisecond);
        add(
            "LoadVocabularyAnyScript", [n](benchmark::State& s) { Load(s, -n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "SaveVocabularyAnyScript", [n](benchmark::State& s) { Save(s, -n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "ClassicRanks", [n](benchmark::State& s) { RankWords(s, n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "AnyScriptRanks", [n](benchmark::State& s) { RankWords(s, -n); }, reps, once,
            benchmark::kMillisecond);
        add(
            "AnyScriptRanksGerman", [n](benchmark::State& s) { RankWords(s, -n, "de_DE"); }, reps,
            once, benchmark::kMillisecond);
        if (n == 100000)
            add(
                "SchedulingDay",
                [n](benchmark::State& s) {
                    UseTable(n);
                    VocSettings.SetVocFileName(sizes[n].SaveFile);
                    Scheduling::PlanDay(s);
                },
                7, 0, benchmark::kMillisecond);
        if (n == ExchangeRows) {
            using Exchange::TFormat;
            add(
                "ImportKvtml", [](benchmark::State& s) { ImportRows(s, TFormat::Kvtml); }, 5, 1,
                benchmark::kMillisecond);
            add(
                "ImportCsv", [](benchmark::State& s) { ImportRows(s, TFormat::Csv); }, 5, 1,
                benchmark::kMillisecond);
            add(
                "ExportKvtml", [](benchmark::State& s) { ExportWords(s, TFormat::Kvtml); }, 5, 1,
                benchmark::kMillisecond);
            add(
                "ExportCsv", [](benchmark::State& s) { ExportWords(s, TFormat::Csv); }, 5, 1,
                benchmark::kMillisecond);
        }
        if (n == Largest) {
            add(
                "PlainReadScanPairs", [](benchmark::State& s) { PlainReadScan(s, Pairs); }, reps,
                once, benchmark::kMillisecond);
            add(
                "PlainWriteSyncPairs", [](benchmark::State& s) { PlainWriteSync(s, Pairs); }, reps,
                once, benchmark::kMillisecond);
            add(
                "SaveVocabularyPairs", [](benchmark::State& s) { Save(s, Pairs); }, reps, once,
                benchmark::kMillisecond);
            add(
                "PlainWriteSyncPairsHog", [](benchmark::State& s) { PlainWriteSyncHog(s, Pairs); },
                reps, once, benchmark::kMillisecond);
            add(
                "SaveVocabularyPairsHog", [](benchmark::State& s) { SaveHog(s, Pairs); }, reps,
                once, benchmark::kMillisecond);
            add("PairsSwap", PairsSwap, reps, once, benchmark::kMillisecond);
            add("PairsSecondLanguage", PairsSecondLanguage, reps, once, benchmark::kMillisecond);
            add("PairsShowHidden", PairsShowHidden, reps, once, benchmark::kMillisecond);
            add("PairsFindWordKey", PairsFindWordKey, reps, once, benchmark::kMillisecond);
        }
        add(
            "RefreshWordPanelsAnyScript",
            [n](benchmark::State& s) {
                RefreshPanels(s, -n, BenchData::Languages[0].Id, BenchData::Languages[1].Id);
            },
            reps, once, benchmark::kMillisecond);
    }
}

// ---- The child processes ----

struct TProbeRun {
    std::map<std::string, double> Values;
    std::vector<std::string> Boxes;
    bool Ok = false;
};

// Runs the probe with `args`; for a start, `args` is completed with the time just before
// the spawn.
TProbeRun RunProbe(std::vector<std::string> args, bool start) {
    TProbeRun run;
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string probe = BenchSupport::ExecutableDir() + "tolvane_start_probe";
    args.insert(args.begin(), probe);
    pid_t pid = 0;
    const auto spawn = [&] {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), environ);
    };
    if (start) args.insert(args.begin() + 2, "");
    int spawned = 0;
    if (start) {
        args[2] = std::to_string(BenchSupport::NowNs());
        spawned = spawn();
    } else {
        spawned = spawn();
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(out[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(out[0]);
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "box")
            run.Boxes.push_back(value);
        else if (key != "boxes")
            run.Values[key] = std::strtod(value.c_str(), nullptr);
    }
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The medians of each value over `runs` runs of the probe.
struct TProbeFigures {
    std::map<std::string, double> Medians;
    int Runs = 0;
    std::vector<std::string> Boxes;  // of the first run
    bool Ok = true;
};

TProbeFigures Repeat(int runs, const std::function<TProbeRun()>& once) {
    TProbeFigures figures;
    std::map<std::string, std::vector<double>> all;
    for (int i = 0; i < runs; ++i) {
        TProbeRun run = once();
        if (!run.Ok) {
            figures.Ok = false;
            continue;
        }
        if (figures.Runs++ == 0) figures.Boxes = run.Boxes;
        for (const auto& [key, value] : run.Values) all[key].push_back(value);
    }
    for (auto& [key, values] : all) figures.Medians[key] = Median(values);
    return figures;
}

struct TStartFigures {
    TProbeFigures NoFiles;
    std::map<std::int32_t, TProbeFigures> BySize;
    std::map<std::int32_t, TProbeFigures> Loads;
    TProbeFigures Pairs;      // the two-language million, its vocabulary window opened at start
    TProbeFigures PairsRead;  // its yardstick: a fresh process reading and scanning the file
};

TStartFigures RunProbes() {
    TStartFigures figures;
    std::fprintf(stderr, "starting the program in fresh processes\n");
    const std::string empty = dataDir + "start-empty";
    figures.NoFiles = Repeat(9, [&] {
        BenchSupport::RemoveTree(empty);
        BenchSupport::MakeDir(empty);
        return RunProbe({"start", empty}, true);
    });
    BenchSupport::RemoveTree(empty);
    for (const std::int32_t n : Sizes) {
        const std::string dir = dataDir + "start-" + std::to_string(n) + "/";
        BenchSupport::MakeDir(dir);
        std::filesystem::copy_file(sizes[n].File, dir + "words.voc",
                                   std::filesystem::copy_options::overwrite_existing);
        BenchSupport::WriteQuietStartFiles(dir, "words.voc");
        figures.BySize[n] = Repeat(n >= Largest ? 3 : 7, [&] {
            return RunProbe({"start", dir}, true);
        });
        figures.Loads[n] = Repeat(3, [&] { return RunProbe({"load", sizes[n].File}, false); });
        std::fprintf(stderr, "  start and load of %d words done\n", n);
    }
    if (sizes.count(Pairs)) {
        const std::string dir = dataDir + "start-pairs/";
        BenchSupport::MakeDir(dir);
        std::filesystem::copy_file(sizes[Pairs].File, dir + "words.voc",
                                   std::filesystem::copy_options::overwrite_existing);
        BenchSupport::WriteQuietStartFiles(dir, "words.voc", true);
        // Each start beside its yardstick, so that both see the same load of the machine.
        std::vector<double> reads;
        figures.Pairs = Repeat(5, [&] {
            const TProbeRun read = RunProbe({"read", sizes[Pairs].File}, true);
            if (read.Ok && read.Values.count("read_ms")) reads.push_back(read.Values.at("read_ms"));
            return RunProbe({"start", dir}, true);
        });
        figures.PairsRead.Ok = !reads.empty();
        if (!reads.empty()) figures.PairsRead.Medians["read_ms"] = Median(reads);
        std::fprintf(stderr, "  start of the two-language million done\n");
    }
    return figures;
}

// ---- The table ----

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::optional<double> Real(const Summary::TCollector& c, const char* op, std::int32_t n) {
    const auto t = c.Find(Name(op, n));
    if (!t) return std::nullopt;
    return t->RealNs;
}

std::optional<double> Cpu(const Summary::TCollector& c, const char* op, std::int32_t n) {
    const auto t = c.Find(Name(op, n));
    if (!t) return std::nullopt;
    return t->CpuNs;
}

struct TTarget {
    std::string Text;
    std::function<bool(double value, double plain)> Met;
};

struct TStartFigures;
void PairsStartRows(const Summary::TCollector& c, const TStartFigures& starts,
                    std::vector<TRow>& rows);

TTarget AtMostTime(double ns, const std::string& text) {
    return {text, [ns](double value, double) { return value <= ns; }};
}
TTarget AtMostRatio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "<= %.1fx plain", ratio);
    return {text,
            [ratio](double value, double plain) { return plain > 0 && value <= ratio * plain; }};
}

TRow MakeRow(const std::string& operation, std::int32_t n, TUnit unit, std::optional<double> value,
             std::optional<double> cpu, std::optional<double> plain, const std::string& plainName,
             const TTarget* target) {
    TRow row;
    row.Operation = operation;
    row.Words = n;
    row.Unit = unit;
    row.Value = value.value_or(0);
    row.Cpu = cpu;
    row.Plain = plain;
    row.PlainName = plainName;
    if (target && value) {
        row.Target = target->Text;
        row.Met = target->Met(*value, plain.value_or(0));
    }
    return row;
}

// The two-language million: 500,000 words in each list.
void PairsRows(const Summary::TCollector& c, std::vector<TRow>& rows) {
    const auto plainRead = Real(c, "PlainReadScanPairs", Largest);
    const auto plainWrite = Real(c, "PlainWriteSyncPairs", Largest);
    const auto plainWriteHog = Real(c, "PlainWriteSyncPairsHog", Largest);
    const auto add = [&](const std::string& title, const char* op, std::optional<double> plain,
                         const char* plainName, const TTarget* target, double per = 1) {
        const auto value = Real(c, op, Largest);
        if (!value) return;
        const auto cpu = Cpu(c, op, Largest);
        rows.push_back(MakeRow(title, Largest, TUnit::Time, *value / per,
                               cpu ? std::optional<double>(*cpu / per) : std::nullopt, plain,
                               plainName, target));
    };
    const TTarget twice = AtMostRatio(2.0);
    const TTarget repaint = AtMostTime(50e6, "< 50 ms");
    const TTarget key = AtMostTime(5e6, "<= 5 ms");
    add("two languages: plain read + scan (yardstick)", "PlainReadScanPairs", std::nullopt, "",
        nullptr);
    add("two languages: plain write + fdatasync", "PlainWriteSyncPairs", std::nullopt, "", nullptr);
    add("two languages: SaveVocabulary", "SaveVocabularyPairs", plainWrite, "write+sync", &twice);
    add("two languages: plain write + sync, CPU hog", "PlainWriteSyncPairsHog", std::nullopt, "",
        nullptr);
    add("two languages: SaveVocabulary, CPU hog", "SaveVocabularyPairsHog", plainWriteHog,
        "write+sync", &twice);
    if (!rows.empty() && rows.back().Operation.find("CPU hog") != std::string::npos)
        rows.back().Note =
            "a CPU hog: one process spinning on each core, beside the save and beside its "
            "yardstick";
    add("two languages: AutoSwap swaps, repainted", "PairsSwap", plainRead, "read+scan", &repaint);
    add("two languages: second box German/universal", "PairsSecondLanguage", plainRead, "read+scan",
        &repaint);
    add("two languages: Show Hidden, repainted", "PairsShowHidden", plainRead, "read+scan",
        &repaint);
    add("two languages: Find word, one key", "PairsFindWordKey", plainRead, "read+scan", &key,
        findKeys);
}

std::vector<TRow> Rows(const Summary::TCollector& c, const TStartFigures* starts) {
    std::vector<TRow> rows;
    const char* read = "read+scan";
    const char* write = "write+sync";
    const auto timed = [&](const std::string& title, const char* op, const char* plainOp,
                           const char* plainName, const std::map<std::int32_t, TTarget>& targets) {
        for (const std::int32_t n : Sizes) {
            const auto value = Real(c, op, n);
            if (!value) continue;
            const auto target = targets.find(n);
            rows.push_back(MakeRow(title, n, TUnit::Time, value, Cpu(c, op, n),
                                   plainOp ? Real(c, plainOp, n) : std::nullopt, plainName,
                                   target == targets.end() ? nullptr : &target->second));
        }
    };
    timed("plain read + scan for 01 (yardstick)", "PlainReadScan", nullptr, "", {});
    timed("plain read + scan, memory touched before", "PlainReadScanWarm", nullptr, "", {});
    timed("plain write + fdatasync (yardstick)", "PlainWriteSync", nullptr, "", {});
    timed("LoadVocabulary", "LoadVocabulary", "PlainReadScan", read,
          {{100000, AtMostTime(580e6, "<= 580 ms (1/10)")}, {Largest, AtMostRatio(2.0)}});
    const auto warm = Real(c, "PlainReadScanWarm", Largest);
    const auto load = Real(c, "LoadVocabulary", Largest);
    if (warm && load && *warm > 0 && !rows.empty() && rows.back().Words == Largest) {
        char note[160];
        std::snprintf(note, sizeof note,
                      "against the read into memory touched before (%.1f ms) the load of "
                      "1,000,000 words takes %.1fx",
                      *warm / 1e6, *load / *warm);
        rows.back().Note = note;
    }
    timed("  of which ParseVocabulary (bytes in memory)", "ParseVocabulary", "PlainReadScan", read,
          {});
    if (starts) {
        for (const std::int32_t n : Sizes) {
            const TProbeFigures& f = starts->Loads.at(n);
            if (!f.Ok || !f.Medians.count("load_ms")) continue;
            rows.push_back(MakeRow("LoadVocabulary, fresh process", n, TUnit::Time,
                                   f.Medians.at("load_ms") * 1e6, std::nullopt,
                                   Real(c, "PlainReadScan", n), read, nullptr));
        }
    }
    timed("SaveVocabulary", "SaveVocabulary", "PlainWriteSync", write,
          {{100000, AtMostTime(750e6, "<= 750 ms (1/10)")}, {Largest, AtMostRatio(2.0)}});
    timed("  of which VocabularyBytes (no file)", "VocabularyBytes", "PlainWriteSync", write, {});
    timed("  of which Platform::ReplaceFile", "ReplaceFile", "PlainWriteSync", write, {});
    timed("  the same replace keeping no backup", "ReplaceFileNoBackup", "PlainWriteSync", write,
          {});
    timed("FindWord of the last word", "FindWordLast", "PlainReadScan", read, {});
    timed("AddWord + SaveVocabulary", "AddWordAndSave", "PlainWriteSync", write, {});
    timed("SelectNextWord, 10,000 asked", "SelectNextWord", "PlainReadScan", read,
          {{Largest, AtMostTime(50e3, "< 50 us")}});
    // Under a key press: well below the tenth of a second a learner notices.
    timed("  Due words first, 1 in 10 scheduled", "SelectNextWordDueFirst", "PlainReadScan", read,
          {{Largest, AtMostTime(50e6, "< 50 ms")}});
    // n answers in the history (10 bytes each), not n words.
    timed("answer recorded, history of n answers saved", "RecordAnswer", nullptr, "",
          {{100000, AtMostTime(50e6, "< 50 ms")}, {Largest, AtMostTime(300e6, "< 300 ms")}});
    timed("conflict copy merged, 1 in 100 words changed on each side", "MergeConflictCopy",
          "PlainReadScan", read, {{100000, AtMostTime(1e9, "< 1 s")}});
    // A review of the Study window under a key press, at the pace of a learner's keys.
    timed("Study session begun over n words", "StudyBegin", "PlainReadScan", read,
          {{Largest, AtMostTime(1e9, "< 1 s")}});
    timed("Study review: answer saved, next word's options", "StudyReview", nullptr, "",
          {{Largest, AtMostTime(50e6, "< 50 ms")}});
    timed("a day's plan by the memory model, words due in order", "SchedulingDay", nullptr, "",
          {{100000, AtMostTime(50e6, "< 50 ms")}});
    if (const auto fit = c.Find("SchedulingFit/10000")) {
        const TTarget twoSeconds = AtMostTime(2e9, "< 2 s");
        TRow row = MakeRow("memory model fitted to 10,000 answers, one core", 0, TUnit::Time,
                           fit->RealNs, fit->CpuNs, std::nullopt, "", &twoSeconds);
        rows.push_back(row);
    }
    timed("history of n answers read", "ReadHistory", nullptr, "",
          {{Largest, AtMostTime(300e6, "< 300 ms")}});
    timed("  three devices' histories of n answers in all, counted as one", "UnionOfHistories",
          nullptr, "", {{Largest, AtMostTime(300e6, "< 300 ms")}});
    timed("statistics counted, n words and n answers", "CountStatistics", nullptr, "",
          {{100000, AtMostTime(50e6, "< 50 ms")}});
    const std::map<std::int32_t, TTarget> refresh = {{100000, AtMostTime(100e6, "< 100 ms")},
                                                     {Largest, AtMostTime(1.2e9, "< 1.2 s")}};
    timed("  order of all words (once per table)", "ClassicRanks", "PlainReadScan", read, {});
    timed("RefreshWordPanels, English/German", "RefreshWordPanels", "PlainReadScan", read, refresh);
    timed("RefreshWordPanels, universal (all words)", "RefreshWordPanelsAll", "PlainReadScan", read,
          refresh);
    timed("vocabulary window shown (in-process)", "ShowVocabularyWindow", "PlainReadScan", read,
          {});
    // Any script: each against the plain read or write of its own (larger) file, to be read
    // beside the classic rows' ratios.
    timed("plain read + scan, vocabulary for any script", "PlainReadScanAnyScript", nullptr, "",
          {});
    timed("plain write + fdatasync, any script", "PlainWriteSyncAnyScript", nullptr, "", {});
    timed("LoadVocabulary, any script", "LoadVocabularyAnyScript", "PlainReadScanAnyScript", read,
          {});
    timed("SaveVocabulary, any script", "SaveVocabularyAnyScript", "PlainWriteSyncAnyScript", write,
          {});
    timed("  collation order of all words (once per table)", "AnyScriptRanks",
          "PlainReadScanAnyScript", read, {});
    timed("  the same, German locale (ICU)", "AnyScriptRanksGerman", "PlainReadScanAnyScript", read,
          {});
    timed("RefreshWordPanels, any script", "RefreshWordPanelsAnyScript", "PlainReadScanAnyScript",
          read, refresh);
    PairsRows(c, rows);
    const std::map<std::int32_t, TTarget> second = {{ExchangeRows, AtMostTime(1e9, "< 1 s")}};
    timed("import of 100,000 rows, KVTML, saved", "ImportKvtml", nullptr, "", second);
    timed("import of 100,000 rows, CSV, saved", "ImportCsv", nullptr, "", second);
    timed("export of 100,000 words, KVTML", "ExportKvtml", nullptr, "", second);
    timed("export of 100,000 words, CSV", "ExportCsv", nullptr, "", second);
    if (!starts) return rows;

    PairsStartRows(c, *starts, rows);
    const TTarget startEmpty = AtMostTime(300e6, "< 300 ms");
    const TProbeFigures& none = starts->NoFiles;
    if (none.Ok && none.Medians.count("launcher_ms")) {
        TRow row = MakeRow("start until launcher shown, no files", 0, TUnit::Time,
                           none.Medians.at("launcher_ms") * 1e6, std::nullopt, std::nullopt, "",
                           &startEmpty);
        row.Note = "a first start: its " + std::to_string(none.Boxes.size()) +
                   " messages answered at once by the benchmark";
        rows.push_back(row);
    }
    const TTarget start100k = AtMostTime(400e6, "< 400 ms");
    for (const std::int32_t n : Sizes) {
        const TProbeFigures& f = starts->BySize.at(n);
        if (!f.Ok || !f.Medians.count("launcher_ms")) continue;
        rows.push_back(MakeRow(
            "start until launcher shown", n, TUnit::Time, f.Medians.at("launcher_ms") * 1e6,
            std::nullopt, Real(c, "PlainReadScan", n), read, n == 100000 ? &start100k : nullptr));
    }
    const TTarget vocabulary100k = AtMostTime(300e6, "< 300 ms more");
    for (const std::int32_t n : Sizes) {
        const TProbeFigures& f = starts->BySize.at(n);
        if (!f.Ok || !f.Medians.count("vocabulary_ms")) continue;
        TRow row =
            MakeRow("then vocabulary window shown, lists filled", n, TUnit::Time,
                    f.Medians.at("vocabulary_ms") * 1e6, std::nullopt, Real(c, "PlainReadScan", n),
                    read, n == 100000 ? &vocabulary100k : nullptr);
        if (n == Largest)
            row.Note = "lists after the start of 1,000,000 words: " +
                       std::to_string(static_cast<long>(f.Medians.at("list1"))) + " and " +
                       std::to_string(static_cast<long>(f.Medians.at("list2"))) + " lines";
        rows.push_back(row);
    }
    const TTarget memory100k = {"< 120 MiB",
                                [](double v, double) { return v < 120.0 * 1024 * 1024; }};
    for (const std::int32_t n : Sizes) {
        const TProbeFigures& f = starts->BySize.at(n);
        if (!f.Ok || !f.Medians.count("peak_kib")) continue;
        TRow row = MakeRow("peak memory, started + vocabulary window", n, TUnit::Memory,
                           f.Medians.at("peak_kib") * 1024.0, std::nullopt,
                           static_cast<double>(sizes[n].FileBytes), "file",
                           n == 100000 ? &memory100k : nullptr);
        if (n == 100000) row.Note = "peak resident set of the whole process (VmHWM), Qt included";
        rows.push_back(row);
    }
    const TTarget fiveTimes = {"< 5x file", [](double v, double plain) { return v < 5 * plain; }};
    const auto largest = starts->Loads.find(Largest);
    if (largest != starts->Loads.end() && largest->second.Ok &&
        largest->second.Medians.count("peak_kib")) {
        const TProbeFigures& big = largest->second;
        const double file = static_cast<double>(sizes[Largest].FileBytes);
        const double base = big.Medians.at("rss_before_kib") * 1024.0;
        TRow peak = MakeRow("memory of a load: peak during it", Largest, TUnit::Memory,
                            big.Medians.at("peak_kib") * 1024.0 - base, std::nullopt, file, "file",
                            &fiveTimes);
        peak.Note = "fresh process: VmHWM after LoadVocabulary minus VmRSS before it (" +
                    std::to_string(static_cast<long>(base / 1024 / 1024)) +
                    " MiB before): all the load holds at once";
        rows.push_back(peak);
        TRow kept = MakeRow("memory of a load: resident after it", Largest, TUnit::Memory,
                            big.Medians.at("rss_after_kib") * 1024.0 - base, std::nullopt, file,
                            "file", &fiveTimes);
        kept.Note = "VmRSS after LoadVocabulary minus VmRSS before it: the table alone";
        rows.push_back(kept);
    }
    return rows;
}

void PairsStartRows(const Summary::TCollector& c, const TStartFigures& starts,
                    std::vector<TRow>& rows) {
    const TProbeFigures& f = starts.Pairs;
    if (!f.Ok || !f.Medians.count("start_vocabulary_ms")) return;
    const TTarget twice = AtMostRatio(2.0);
    // Beside the read of this process, whose file and memory are warm, for comparison only: a
    // start is a fresh process, and the target holds it against a fresh process's read.
    TRow start = MakeRow("two languages: start until lists painted", Largest, TUnit::Time,
                         f.Medians.at("start_vocabulary_ms") * 1e6, std::nullopt,
                         Real(c, "PlainReadScanPairs", Largest), "read+scan", nullptr);
    start.Note = "fresh process, setup.ini opening the vocabulary window: lists of " +
                 std::to_string(static_cast<long>(f.Medians.at("list1"))) + " and " +
                 std::to_string(static_cast<long>(f.Medians.at("list2"))) +
                 " lines; the words sorted";
    rows.push_back(start);
    if (starts.PairsRead.Medians.count("read_ms")) {
        const double read = starts.PairsRead.Medians.at("read_ms") * 1e6;
        rows.push_back(MakeRow("two languages: plain read + scan, fresh process", Largest,
                               TUnit::Time, read, std::nullopt, std::nullopt, "", nullptr));
        TRow fresh = MakeRow("two languages: start until lists painted", Largest, TUnit::Time,
                             f.Medians.at("start_vocabulary_ms") * 1e6, std::nullopt, read,
                             "fresh read", &twice);
        fresh.Note =
            "the same start against a fresh process that only reads and scans the file: the "
            "target";
        rows.push_back(fresh);
    }
    const TTarget fourTimes = {"<= 4.0x file",
                               [](double v, double plain) { return v <= 4 * plain; }};
    rows.push_back(MakeRow("two languages: peak memory (VmHWM)", Largest, TUnit::Memory,
                           f.Medians.at("peak_kib") * 1024.0, std::nullopt,
                           static_cast<double>(sizes[Pairs].FileBytes), "file", &fourTimes));
}

std::string Heading(const std::string& loadBefore, const std::string& loadAfter) {
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    std::string platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    std::ostringstream text;
    text << "Tolvane benchmarks, " << date << ", " << ::sysconf(_SC_NPROCESSORS_ONLN)
         << " CPUs, load average " << loadBefore << " before and " << loadAfter
         << " after, Qt platform " << platform << ".\n"
         << "Median: wall time, median of the repetitions; CPU: this process's CPU time. Plain: "
            "the\n"
         << "yardstick of the same size in the same run (one read() of the file into fresh memory "
            "and a\n"
         << "memchr count of its 01 bytes; or one write() of the same bytes and fdatasync()).\n"
         << "Repetitions of all in-process benchmarks are interleaved in random order.";
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, here and in the probes.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    BenchSupport::QuietQtNoise();
    bool probes = true;
    std::vector<char*> args;
    bool interleaving = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-probes") == 0) {
            probes = false;
            continue;
        }
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            Sizes.clear();
            std::istringstream list(argv[i] + 8);
            std::string size;
            while (std::getline(list, size, ',')) Sizes.push_back(std::stoi(size));
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0)
            interleaving = true;
        args.push_back(argv[i]);
    }
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!interleaving) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    const std::string loadBefore = LoadAverage();
    dataDir = BenchSupport::ExecutableDir() + "data/";
    BenchSupport::MakeDir(dataDir + "work");
    Platform::SetDialogs(&user);
    std::fprintf(stderr, "preparing the vocabularies in %s\n", dataDir.c_str());
    for (const std::int32_t n : Sizes) PrepareSize(n);
    if (std::find(Sizes.begin(), Sizes.end(), Largest) != Sizes.end()) PreparePairs();

    // The real windows, created as at start in a folder of a learner's quiet files.
    const std::string work = dataDir + "work/";
    BenchSupport::WriteQuietStartFiles(work, "words.voc");
    if (::chdir(work.c_str()) != 0) return 1;
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    Program::StartUnits();
    Platform::SeedRandom(20261215u);
    std::ofstream(work + "words.voc") << "Vocabulary v0.1";
    Program::CreateWindows();
    Program::ShowMainWindow();
    QApplication::processEvents();
    for (const std::string& box : user.Seen)
        std::fprintf(stderr, "unexpected box at start: %s\n", box.c_str());
    user.Seen.clear();

    Register();
    Summary::TCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    ParkTable();

    TStartFigures starts;
    if (probes) starts = RunProbes();
    const std::vector<TRow> rows = Rows(collector, probes ? &starts : nullptr);
    Summary::Print(rows, Heading(loadBefore, LoadAverage()));
    if (!Scheduling::Table().empty()) std::printf("\n%s", Scheduling::Table().c_str());
    for (const std::string& error : collector.Errors) std::printf("error: %s\n", error.c_str());
    if (probes) {
        const auto boxes = [](const std::string& what, const TProbeFigures& f) {
            if (!f.Ok) std::printf("error: a probe of %s failed\n", what.c_str());
        };
        boxes("the start with no files", starts.NoFiles);
        for (const auto& [n, f] : starts.BySize) {
            boxes("the start of " + std::to_string(n) + " words", f);
            for (const std::string& box : f.Boxes)
                std::printf("error: the start of %d words showed \"%s\"\n", n, box.c_str());
        }
        for (const auto& [n, f] : starts.Loads)
            boxes("the load of " + std::to_string(n) + " words", f);
    }

    Program::DestroyWindows();
    Platform::SetDialogs(nullptr);
    return 0;
}
