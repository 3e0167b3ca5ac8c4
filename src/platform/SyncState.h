#pragma once
// What this device keeps for itself about a learner's folder that a sync tool (Syncthing,
// Nextcloud) keeps on several machines: its own id, and for each learner's file the version it
// last saw in sync, the base of a three-way merge. All of it lives outside the synced folder,
// in "$XDG_STATE_HOME/tolvane" (else "~/.local/state/tolvane"), for this user alone.
#include <optional>
#include <string>

namespace Platform {

// The folder, made (mode 0700) when missing; empty when it cannot be had.
std::string SyncStateFolder();

// This device's id: seven letters and digits, made once and kept in the folder above. Empty
// when the folder cannot be had.
std::string DeviceId();

// Keeps the file as it is now as the version of `path` this device saw in sync (a clone or a
// copy; not again while the file is the version copied last). False when it cannot be kept.
bool KeepSyncBase(const std::string& path);
// The bytes of that version; false when there is none.
bool ReadSyncBase(const std::string& path, std::string& bytes);
// Forgets it (tests; a vocabulary made new).
void ForgetSyncBase(const std::string& path);

// Whether the file lies in a folder a sync tool keeps: Syncthing's ".stfolder" or the Nextcloud
// client's journal (".sync_*.db", "._sync_*.db") in its folder or a folder above it.
bool InSyncedFolder(const std::string& path);

// Writes ".stignore" into a learner's folder the program has just made, so that Syncthing keeps
// what belongs to this device alone out of the sync: the folder's lock, the save routine's
// temporary files, "backups" and the files that hold this device's stamps. False when it
// cannot be written.
bool WriteSyncIgnore(const std::string& folder);
// Its contents.
extern const char* const SyncIgnoreText;

}  // namespace Platform
