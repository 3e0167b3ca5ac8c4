#pragma once
// Every file Tolvane keeps for the learner, known in one place. Each unit that owns such a file
// registers, once at start, how to name it now (the vocabulary in use changes while the program
// runs), and how its owner counts, takes back in and guards what it holds: the Restore window
// walks the registry rather than knowing the owners. A write to a place the learner chooses (an
// export, the notebook's "save as", a new vocabulary, an import's target) asks here first, so that
// none of them replaces a file of the program's under another spelling, through a link or as a hard
// link of it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace LearnerFiles {

enum class TKind {
    Vocabulary,  // a vocabulary file, the one in use or any other "*.voc"
    Settings,    // voc.ini, langset.cfg, setup.ini, the task file, the notebook, learning.ini
    SideFile,    // a file beside a vocabulary: its schedule, answer history, kept order
    Backup,      // anything in the "backups" folder of a registered file
    KeptAside,   // a copy kept aside: "<name>.unreadable-...", "<name>.changed-..."
    Temporary,   // a save's temporary file, the folder's lock
    Program,     // the running program itself
};

struct TFile {
    TKind Kind = TKind::Settings;
    // Native name, as its owner saves it; "*<suffix>" stands for every file whose name ends so
    // (any vocabulary, any vocabulary's history), wherever it lies; a "?" in the suffix stands
    // for any one character.
    std::string Path;
    std::string Label;  // code-page text, as the learner knows it
    // Whether the file at a path (a kept version of it, say) reads as one of this kind: a
    // restore puts back nothing else. Empty where any bytes will do.
    std::function<bool(const std::string& path)> Reads;
    // Takes another device's version of the file (a sync tool's conflict copy at `path`) into
    // the owner's: true once merged and kept. Empty where the owner does not merge.
    std::function<bool(const std::string& path)> MergeIn = {};
    // What a version of the file holds, as the Restore window's count column names it
    // ("Words", "Tasks"), and how many the version at `path` holds; nothing when it cannot be
    // read. Empty where nothing is counted.
    std::string CountName = {};
    std::function<std::optional<std::int64_t>(const std::string& path)> Count = {};
    // The owner takes the file in after a kept version was put back in its place, so that
    // nothing it holds in memory is written back over it. Empty where no version is put back.
    std::function<void()> TakeIn = {};
    // Whether taking the version at `path` in would drop changes the owner has not saved.
    // Empty where the owner saves every change at once.
    std::function<bool(const std::string& path)> LosesUnsaved = {};
};

// Adds the learner's files `list` names each time it is asked.
using TLister = std::function<void(std::vector<TFile>& files)>;
void Register(TLister list);
// Forgets every lister: for tests that register their own.
void ClearRegistry();

// The registered files as their owners name them now.
std::vector<TFile> Files();

// The file of Tolvane's that a write to `target` would replace, when it is one: a registered
// file (compared by device and inode when both are there, else by their real paths), anything
// in a registered file's "backups" folder, a copy kept aside beside one, another vocabulary, a
// vocabulary's side file, a save's temporary file or the lock, or the program. Nothing for a
// file of the learner's own.
std::optional<TFile> OwnFileAt(const std::string& target);

// "\"<shown>\" is <what the file is to Tolvane>; Tolvane does not write over it."
std::string RefusalText(const TFile& file, const std::string& shownTarget);

}  // namespace LearnerFiles
