// Player profiles and their index. A profile is one player's persistent data (name,
// time played, statistics and the categories the game keeps), one XML database
// "user://profiles/<n>.xml" with n from 1 to 64. The index "user://profiles/index.xml"
// lists the profiles, remembers the active one and holds the program's global settings
// (sound and music volume, window mode, free keys).
//
// Values are addressed as category (an array), id (a node) and key (a pair). Every
// change made through the profile functions marks the profile dirty; a dirty profile is
// written at every save (atomically: a failed save leaves the old file and the flag).
//
// Main thread only. `prof` is the active profile, null before loading.
#ifndef APP_SERVICES_PROFILES_H
#define APP_SERVICES_PROFILES_H

#include <map>
#include <string>
#include <vector>

#include "app/services/filehelpers.h"
#include "app/services/damaged-files.h"
#include "narray.h"
#include "nstring.h"

class DMDatabase;

enum { PROFILE_MAX_FILES = 64, PROFILE_MAX_NAME = 127 };

class Profile {
public:
    Profile();
    ~Profile();  // the database stays with the registry
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    // What the last Load found: a sound file, or a damaged one (its XML does not read
    // whole, or it names no player) whose copy was kept aside, or could not be.
    enum class Damage { None, KeptAside, NotKeptAside };

    // Takes the database "user://profiles/<file>" from the registry (an empty profile when
    // missing); clean unless damaged. A damaged file is said at error level and copied
    // aside as ".bad"; what did read is then dirty, for ProfileManager to name (when it
    // has no name) and write over it at once. A damaged file whose copy could not be kept
    // is held (DamagedFileHold): each later Save tries again to keep the copy and writes
    // once it is kept.
    void Load(const char *file_name);
    // Starts an empty database under the file name, keeping the player name; dirty.
    void Reset(const char *file_name);
    // The same profile under another file name ("<n>.xml"), all it holds kept; dirty. The
    // file of the old name is not touched.
    void MoveTo(const char *file_name);
    // Writes the profile when dirty; false (still dirty) when the write fails, when there
    // is no database ("Profile has no database set!\n") or when the file is damaged and
    // its copy still cannot be kept aside (told to the player as a failed save).
    bool Save();
    // Deletes the profile's saved games, its file, and releases its database.
    void Delete();
    // Once, right after the next write of this profile that succeeds, the action is called
    // with the profile (a later call replaces it; null forgets it): for what a caller keeps
    // only until a change held in this profile is on the disk.
    void AfterNextWrite(void (*action)(Profile *written)) { after_next_write_ = action; }

    nString GetName();
    // Stores the name, cut to 127 characters.
    void SetName(const char *name);
    const char *GetValue(const char *category, const char *id, const char *key);
    // Ignored for a null id or value.
    void SetValue(const char *category, const char *id, const char *key, const char *value);
    void SetValuef(const char *category, const char *id, const char *key, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    void AddTag(const char *category, const char *id);
    // True when the category holds a node with that id, tagged or not.
    bool TagExists(const char *category, const char *id);
    bool IsAcknowledged(const char *category, const char *id);
    void SetAcknowledged(const char *category, const char *id, bool flag);
    void RemoveValue(const char *category, const char *id, const char *key);
    // Removes the whole node.
    bool RemoveValue(const char *category, const char *id);
    bool RemoveCategory(const char *category);
    int GetNumberOfValuesInCategory(const char *category);
    // The "id" value of the node at that index, null outside.
    const char *GetValueNameByIndex(const char *category, int index);
    int GetStatisticsInt(const char *name);
    void SetStatisticsInt(const char *name, int value);
    // Adds the delta, saturating at the int32 limits.
    void ChangeStatisticsInt(const char *name, int delta);
    // Adds the seconds, in whole milliseconds, to the time active (saturating).
    void Update(float seconds);

    // Direct access; changes made there do not mark the profile dirty.
    DMDatabase *LockDatabase() { return db_; }
    void UnlockDatabase() {}
    void Lock() {}
    void Unlock() {}

    bool IsDirty() const { return dirty_; }
    void MarkDirty() { dirty_ = true; }
    const char *GetFileName() const { return file_name_; }
    int GetTimeActive() const { return time_active_; }
    // The random number drawn when the profile object was made (the analytics "udid").
    int GetRandom() const { return random_; }
    // True when the last Load found the file damaged (see GetDamage).
    bool HadDamage() const { return damage_ != Damage::None; }
    Damage GetDamage() const { return damage_; }
    // True when the profile holds a player's progress: any record of the game's play (a
    // mission played, won or rated, an unlocked feature or chapter, a statistic, an
    // achievement, a score, a tutorial seen, a saved game). Its name, the time it was
    // active (which grows on the menus), the current timeline, the squad's chosen
    // upgrades and the score service's name for the player are none.
    bool HasProgress();

private:
    void ReleaseDatabase();

    DMDatabase *db_ = nullptr;
    int time_active_ = 0;
    int random_;
    bool dirty_ = false;
    Damage damage_ = Damage::None;
    DamagedFileHold hold_;
    char *file_name_ = nullptr;
    void (*after_next_write_)(Profile *) = nullptr;
};

class ProfileManager {
public:
    ProfileManager();
    ~ProfileManager();  // frees the profile objects (their databases stay with the registry)
    ProfileManager(const ProfileManager &) = delete;
    ProfileManager &operator=(const ProfileManager &) = delete;

    // Registers "Player" with localisation, registers the script functions and loads the
    // profiles.
    void Initialize();
    // Loads the index and the profiles it lists (or every numbered file when it lists
    // none), then applies the index's settings: sound and music volume (clamped to
    // [0, 1]) and the window mode, which the engine applies by re-initialising (a damaged
    // index's settings are not applied, nor kept: said, its list alone is used). An index
    // that does not read, holds nothing, or lists a name that is no profile file or a
    // file that does not open is damaged: it is said at error level and kept aside as
    // ".bad", the profiles in the folder are listed again (those it listed first, in its
    // order) and the rebuilt index is written at once; so is an index that is missing
    // while profiles are in the folder (lost: said at error level; with none there, a
    // first start, at debug level). An index that could not be kept aside is not written
    // in this run. A damaged profile (see Profile::Load) is likewise kept aside and
    // replaced by what read of it, named "Player <position>" (or the next number no
    // other profile has) when it has no name. The active player is the one whose entry
    // the index remembered, found by file whatever the rebuilt list; when that profile
    // is gone the first is active and the log says so. A profile with no name that holds
    // progress (HasProgress) is named the same way. The siblings a write cut short
    // left beside the profiles and the index are removed first.
    void LoadProfiles();
    // Frees every profile and forgets the index, releasing their databases; the files
    // stay as they are.
    void Clear();
    // Writes every dirty profile, then the index (the list, the active profile, the volumes
    // and the window mode), then deletes the files of the profiles marked for deletion:
    // the index names only files already written, and a marked profile's file goes only
    // once an index that no longer lists it is written, so that a kill at any moment
    // leaves the profiles as they were before the save or as they are after it. The index
    // is not written while a listed profile that has no file yet could not be written, nor
    // while the index is damaged and its copy cannot be kept; the marked profiles then
    // wait for a later save. True when everything was written; *active_saved, when given,
    // tells whether the active profile (the progress just made) is written.
    bool SaveProfiles(bool *active_saved = nullptr);
    // A new, empty, active profile; null when all 64 file names are taken. A first profile
    // with no name and no progress is the program's temporary one: the new profile
    // replaces it.
    Profile *CreateNewProfile();
    // Marks a saved profile for deletion at the next save, or deletes a never-saved one;
    // false for null or a profile not listed, and for the only profile when no replacement can be created.
    bool DeleteProfile(Profile *profile);
    // Deletes every listed profile once, then leaves one new profile named the localised
    // "Player", active, and saves.
    void DeleteAllProfiles();

    int GetProfileIndex(Profile *profile);
    Profile *GetProfileByIndex(int index);
    int GetNumberOfProfiles() { return profiles_.Count(); }
    void SetActiveProfile(Profile *profile);
    bool SetActiveProfile(int index);
    // False for an empty name (after trimming) or one that a listed profile has.
    bool IsProfileNameValid(const char *name);
    // Why a name cannot be a new profile's, as a phrase ("it is empty"); null for a
    // valid name.
    const char *ProfileNameRefusal(const char *name);
    // Trims leading blanks and trailing spaces after cutting to 127 characters.
    static nString TrimProfileName(const char *name);
    const char *GetGlobalValue(const char *key);
    void SetGlobalValue(const char *key, const char *value);
    // The first free "<n>.xml", null when all 64 are taken (popup). Static buffer.
    const char *GetFreeProfileFilename();
    void Update(float seconds);
    // A new profile named while something stood in the profiles folder's place (its name
    // taken unseen) finds a file at its name now that the way is clear, which the game has
    // not read: the player put a profiles folder of their own in the way's place. That
    // file is the player's: kept as it is and listed (read at the next start); the new
    // profile takes the next free name and is saved there, its waiting save moved with
    // it, and the index after it (an index of the player's found there is read first and
    // kept: ReadIndexOnceReached). Said in the log and to the player. Each frame before
    // the writer tries its refused saves again, and at every save of the profiles.
    void KeepFilesPutInPlace();
    // Number of profiles marked for deletion.
    int GetNumberOfMarkedProfiles() { return marked_.Count(); }
    DMDatabase *GetIndex() { return index_; }

private:
    void FreeProfiles();
    // True when a listed or marked profile has the file name.
    bool NameTaken(const char *file_name);
    // The listed profile of that file name, or null.
    Profile *FindProfile(const char *file_name);
    // True when a listed profile has exactly that player name.
    bool NameListed(const char *player);
    // The moves of KeepFilesPutInPlace, without the save: true when a profile moved.
    bool MoveOffFilesPutInPlace();
    // SaveProfiles after the moves.
    bool SaveAll(bool *active_saved);
    // Names each profile with no name that was recovered from damage or holds progress.
    void NameRecoveredProfiles();
    // Loads the listed profile of that file name into the list; one whose way was
    // blocked when it was read stays listed unread (unreadable_).
    void ListProfile(const char *file);
    // The index could not be reached when it was read: once it can (at the next save of
    // profiles, before the index is written), it is read and merged: what it lists and
    // this run does not hold is kept listed (unreadable_), its active player stays active
    // while this run has none, and each of its settings this run has not changed since
    // its start is taken (and applied), so that a save of the index drops nothing of the
    // player's. A damaged one gives only its list. While the run has nothing of its own to
    // add (no profile, none marked, no setting changed), the index is not written.
    void ReadIndexOnceReached();
    // The list of profiles, as it is now, into the index's "!PROFILE_INDEX", in the
    // player's order (listed_order_); the file names as stored.
    std::vector<std::string> StoreProfileList();
    // The list, the active profile ("!STATE") and the settings into the index.
    void StoreIndex();
    // Writes the index as it is, after the waiting saves of the profiles it lists (it
    // waits behind them in the writer); true when it is written now.
    bool SaveIndex();
    // True when the index on the disk is the one read or written last and holds what the
    // run's index holds now: nothing to write.
    bool IndexAsOnDisk();

    nArray<Profile *> profiles_;
    nArray<Profile *> marked_;
    // Listed profiles whose files are there but cannot be read (no permission, a folder,
    // a read error, the way to them blocked): not loaded, but kept in the index, so that the player finds them
    // again once they read.
    std::vector<std::string> unreadable_;
    // The profiles' files in the order the index read at the start listed them.
    std::vector<std::string> listed_order_;
    // The index on the disk, as read at the start or last written (its records by array,
    // IndexRecords, and FileIdentity); empty when not known.
    std::map<std::string, std::string> index_on_disk_;
    std::string index_identity_;
    DMDatabase *index_ = nullptr;
    // The run's settings at its start (as the index keeps them), and the active player of
    // an index read late while this run had none: for ReadIndexOnceReached.
    std::map<std::string, std::string> settings_at_start_;
    std::string late_active_;
    bool read_late_ = false;
    // The profile the start made active in place of the remembered player, whose profile
    // could not be reached: while it is the active one, the index keeps remembering that
    // player (stand_in_for_), so that the player's own is active again once it reads.
    Profile *stand_in_ = nullptr;
    std::string stand_in_for_;
    // The moves of MoveOffFilesPutInPlace (the old file, the new), told to the player
    // after the save.
    std::vector<std::pair<std::string, std::string>> moves_to_tell_;
    // The index on disk is damaged and no copy of it could be kept yet.
    DamagedFileHold index_hold_;
};

// The active profile (null when none).
extern Profile *prof;
// The profile manager, built on first use and freed at exit.
ProfileManager &profile_man();

// Registers the profile script functions with the scripting manager (profiles-script.cpp).
void RegisterProfileScriptFunctions();

// True for "<n>.xml" with n from 1 to 64 written without leading zeros.
bool IsProfileFileName(const char *name);
// True for a relative name under "profiles/saves/" without "..", backslashes or ':'.
bool IsSaveFileName(const char *name);

#endif
