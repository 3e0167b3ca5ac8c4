#pragma once
// The three-way merge of a learner's file that a sync tool found changed on two devices: the
// base is the version this device last saw in sync, ours the file here, theirs the sync tool's
// conflict copy. Nothing here shows a window; the conflicts that only the learner can settle are
// returned with both versions for a window to offer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/VocEngine.h"
#include "teacher/Schedule.h"

namespace SyncMerge {

// A word's own fields as one side left them.
struct TWordVersion {
    std::string Word;
    std::string Pron;
    std::uint8_t Lang = 0;
    friend bool operator==(const TWordVersion&, const TWordVersion&) = default;
};

// A word both sides changed to different texts. The merged table holds ours until the
// learner chooses; theirs is kept here, so nothing is lost meanwhile.
struct TWordConflict {
    std::int32_t Id = 0;
    TWordVersion Ours;
    TWordVersion Theirs;
};

struct TVocMerge {
    VocEngine::TVocabulary Words;
    std::vector<TWordConflict> Conflicts;
    // Words that theirs added under an id ours had given to another word, and so got new ids.
    std::int32_t Renumbered =
        0;  // The words of each side that got new ids: old id, new id, by old id.
    std::vector<std::pair<std::int32_t, std::int32_t>> OursRenumbered;
    std::vector<std::pair<std::int32_t, std::int32_t>> TheirsRenumbered;
};

// Words are matched by id; a word both sides added (an id the base does not hold) is matched by
// text and language, and theirs' word under an id ours gave to another word is renumbered, its
// links with it. Changes on one side are taken; a field changed on both sides alike is taken
// once; a word's text, pronunciation or language changed on both sides differently is a
// conflict. A word taken away on one side and changed on the other is kept. Links: kept unless
// one side cut them; notes changed on both sides are joined with " | ", as a learner's own
// second note is. Scores: the larger change from the base (the higher one when both are alike).
// Ours' word order first, then what only theirs holds, in theirs' order.
TVocMerge MergeVocabularies(const VocEngine::TVocabulary& base, const VocEngine::TVocabulary& ours,
                            const VocEngine::TVocabulary& theirs);

// A line-wise three-way merge of a text (the notebook). Where both sides changed the same lines
// differently, both blocks are kept, ours first, with Marker between them.
inline constexpr std::string_view TextConflictMarker =
    "======== changed on another device as well; both versions follow ========";
struct TTextMerge {
    std::string Text;
    int Conflicts = 0;
};
TTextMerge MergeText(std::string_view base, std::string_view ours, std::string_view theirs);

// A three-way merge of a file of records that are whole values (the tasks): ours' records in
// their order but those theirs took away since the base, then theirs' new ones in theirs' order.
// A record changed on one side is one taken away and one new, so a change against a removal
// keeps the change. Equal records count as many times as they occur.
std::vector<std::string> MergeRecords(const std::vector<std::string>& base,
                                      const std::vector<std::string>& ours,
                                      const std::vector<std::string>& theirs);

// A three-way merge of the language set, slot by slot, a language being its id and name: a slot
// changed on one side takes that side's; a slot both sides changed differently keeps both
// languages, the first in byte order there and the other in the first free slot; a language
// taken away on one side and unchanged on the other goes. A language both added in different
// slots is kept once. Ours' bytes past each name stay. Nothing when the languages do not fit the
// set's 20 slots: that only the learner can settle.
std::optional<VocEngine::TLangSet> MergeLanguageSets(const VocEngine::TLangSet& base,
                                                     const VocEngine::TLangSet& ours,
                                                     const VocEngine::TLangSet& theirs);
// Merges another device's "langset.cfg" at `copy` into the language set in use and saves it.
// False, nothing changed, when the copy is no language set or its languages do not fit (said
// once per copy and run; the copy is left where it is for the learner).
bool MergeLangSetCopy(const std::string& copy);

// Two devices' schedules of one vocabulary: each word's entry from the side that answered it
// last (on the same day the larger state, so that both devices choose alike), a word only one
// side has from that side; the model that was fitted on more answers.
Schedule::TSchedule MergeSchedules(const Schedule::TSchedule& ours,
                                   const Schedule::TSchedule& theirs);
// Merges another device's schedule at `copy` into the one in use and saves it. False, nothing
// changed, when the copy is no schedule.
bool MergeScheduleCopy(const std::string& copy);

// The file name a sync tool's conflict copy stands for: "NAME.EXT" for Syncthing's
// "NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT" and Nextcloud's
// "NAME (conflicted copy YYYY-MM-DD HHMMSS).EXT", a copy of a copy included. Nothing for a name
// that is no conflict copy. Names are native file names (bytes), compared as they are.
std::optional<std::string> OriginalOfConflictCopy(std::string_view fileName);

// ---- The program's own table and files ----

// Merges the vocabulary file `other` (another device's version: a conflict copy, or the file in
// use as a sync tool replaced it) into the table, against the version of `file` (the vocabulary
// in use) this device last saw in sync; without one, the words both hold alike stand for it.
// This device's words that got new ids take their answers and their schedule with them, and the
// other side's words the answers of the other devices' histories (AnswerHistory::NoteRenumbered).
// False, the table unchanged, when `other` cannot be read as a vocabulary of the table's kind.
// `differs` tells whether the merged table is other than `other`. New conflicts join
// PendingConflicts.
bool MergeIntoTable(const std::string& file, const std::string& other, bool& differs);

// The words both sides changed differently, until the learner chooses.
std::vector<TWordConflict>& PendingConflicts();
// Puts the chosen version of a conflict's word into the table and saves the vocabulary.
void ChooseVersion(const TWordConflict& conflict, bool theirs);

// The vocabulary in use, when a sync tool replaced it since it was read or saved: that version
// merged into the table (and saved, when the table then differs from it). True when something
// was taken in.
bool TakeChangedVocabulary();

// Every conflict copy lying beside a learner's file whose owner can merge one (the registry's
// MergeIn), merged into it and then moved into the file's "backups" folder; one that cannot be
// merged is left where it is. How many were merged.
int MergeConflictCopies();

// At start: a save that finds the vocabulary changed by a sync tool merges instead of asking.
void StartSyncMerges();

}  // namespace SyncMerge
