// Profiles: one database per player under user://profiles/, the index beside them, and
// the list the manager keeps (with the profiles marked for deletion at the next save).
#include "app/services/profiles.h"
#include "app/services/damaged-files.h"
#include "ntextnumber.h"

#include "app/services/audioman.h"
#include "app/services/profile-numbers.h"
#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/player-values.h"
#include "app/services/filehelpers.h"
#include "app/services/unreached-files.h"
#include "app/services/player-registry.h"
#include "app/services/player-writer.h"
#include "app/services/localization.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "nmaths.h"
#include "orvex.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <errno.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

Profile *prof = nullptr;

namespace {

const char kIndexFile[] = "user://profiles/index.xml";
const PlayerFile kIndexFileEntry(kIndexFile);
const PlayerFile kProfileFileEntries("profiles/%d.xml", 1, PROFILE_MAX_FILES);

int SaturatingAdd(int a, long long b)
{
    return (int)Clamp<long long>((long long)a + b, INT_MIN, INT_MAX);
}

// Something that holds no files stands where the profiles folder belongs (a file, a
// named pipe, a device, a socket, a link to one of them or to nothing): nothing is
// beneath it, and a save there is refused until it is removed. A link to a folder is not
// among them: it may hide the player's profiles, so no name behind it is told free.
bool ProfilesFolderInTheWay()
{
    const char *led = nullptr;
    switch (KindOfFile("user://profiles")) {
    case FileKind::File:
    case FileKind::Pipe:
    case FileKind::Device:
    case FileKind::Socket:
        return true;
    case FileKind::Link:
        led = ov->OV_CallExtension("LinkLeadsTo", "user://profiles");
        return led && strcmp(led, "a folder") != 0;
    default:
        return false;
    }
}

// The profile files of the list, as the writer names them.
std::vector<std::string> ProfileFileNames(const std::vector<std::string> &files)
{
    std::vector<std::string> names;
    for (const std::string &file : files)
        names.push_back("user://profiles/" + file);
    return names;
}

void IgnoreFileName(const char *name)
{
    ov->OV_PrintDebugf(1, "Ignoring file name '%s'.\n", name ? name : "");
}

// Says at error level (the log's summary counts it), in one line, that a player file is
// damaged and why, with where its copy is (DamagedFileHold::KeepAside) or why none could
// be kept; true when the copy is kept, so the file may be overwritten.
bool ReportDamagedFile(const char *what, const char *name, const std::string &why, DamagedFileHold *hold)
{
    DamagedCopy copy = hold->KeepAside(name);
    if (copy.kept)
        ov->OV_PrintDebugf(2, "The %s '%s' is damaged (%s): kept aside as '%s'.\n", what, name, why.c_str(),
                           copy.name.c_str());
    else
        ov->OV_PrintDebugf(2, "The %s '%s' is damaged (%s) and could not be kept aside: %s.\n", what, name,
                           why.c_str(), copy.reason.c_str());
    return copy.kept;
}

// The "value" pair of a settings node, null when the node or the pair is missing.
const DMValue *SettingValue(DMArray *settings, const char *key)
{
    DMNode *node = settings->GetNode(key);
    for (int i = 0; node && i < node->count; i++)
        if (nStringsMatch(node->pairs[i].key, "value"))
            return &node->pairs[i];
    return nullptr;
}

// A volume of the index's settings node: a text that is no decimal number, or one
// beyond the float range, keeps the volume as it is (a damaged index must not mute the
// game) and is said; so is a number with other text after it, which is read.
float SettingVolume(const char *node, const DMValue *v, float volume)
{
    float read;
    const nTextNumberStatus status = nTextReadFloat(v->GetValue(), &read, NTEXT_WHOLE_TEXT);
    if (status == NTEXT_NUMBER)
        return read;
    char held[64];
    if (status == NTEXT_NO_NUMBER || status == NTEXT_OUT_OF_RANGE) {
        snprintf(held, sizeof held, "%.2f, the volume as it was", volume);
        read = volume;
    } else {
        snprintf(held, sizeof held, "%g", read);
    }
    DataSayBadNumber(kIndexFile, node, "value", v->GetValue(), status, held);
    return read;
}

// A volume as the index keeps it, "%.2f": a volume of zero is "0.00" whatever its sign.
void FormatVolume(char *text, size_t size, float volume)
{
    snprintf(text, size, "%.2f", volume == 0.0f ? 0.0f : volume);
}

// The index's settings: the volumes into the audio manager (which clamps them to [0, 1])
// and the window mode into the program record; the engine then applies the mode (at
// once, or only when it changed: a mode asked again is not shown again).
void ApplySettings(DMDatabase *index, bool reinit_always = true)
{
    DMArray *settings = index->GetArray("!SETTINGS");
    if (!settings)
        return;
    if (const DMValue *v = SettingValue(settings, "SOUND_VOLUME"))
        aman.SetSoundVolume(SettingVolume("SOUND_VOLUME", v, aman.GetSoundVolume()));
    if (const DMValue *v = SettingValue(settings, "MUSIC_VOLUME"))
        aman.SetMusicVolume(SettingVolume("MUSIC_VOLUME", v, aman.GetMusicVolume()));
    const uint8_t windowed = prog.parms.windowed;
    if (const DMValue *v = SettingValue(settings, "WINDOWED"))
        prog.parms.windowed = PlayerFileNumber(kIndexFile, "!SETTINGS", "WINDOWED", "value", v->GetValue(),
                                               PROFILE_WHOLE) != 0
                                  ? 1
                                  : 0;
    if (reinit_always || prog.parms.windowed != windowed)
        ov->OV_ReInit();
}

void StoreSettings(DMDatabase *index)
{
    char text[32];
    FormatVolume(text, sizeof text, aman.GetSoundVolume());
    index->SetValue("!SETTINGS", "SOUND_VOLUME", "value", text);
    FormatVolume(text, sizeof text, aman.GetMusicVolume());
    index->SetValue("!SETTINGS", "MUSIC_VOLUME", "value", text);
    index->SetValue("!SETTINGS", "WINDOWED", "value", prog.parms.windowed ? "1" : "0");
}

// The index's records by array, each as the XML written for it: two indexes holding the
// same records, their arrays in another order, are the same index.
std::map<std::string, std::string> IndexRecords(DMDatabase *index)
{
    std::map<std::string, std::string> records;
    DMDatabase one;
    for (int i = 0; index && i < index->GetNumberOfArrays(); i++) {
        DMArray *array = index->GetArray(i);
        one.arrays.InsertLast(array);
        size_t length = 0;
        char *text = one.FormatXML(&length);
        one.arrays.Remove(0);
        records[array->id ? array->id : ""] += text ? std::string(text, length) : std::string("?");
        free(text);
    }
    return records;
}

// The run's settings as the index keeps them, by node: the volumes, the window mode and
// every global value the index holds.
std::map<std::string, std::string> SettingsNow(DMDatabase *index)
{
    DMDatabase now;
    StoreSettings(&now);
    std::map<std::string, std::string> texts;
    for (DMDatabase *from : {index, &now}) {
        DMArray *settings = from ? from->GetArray("!SETTINGS") : nullptr;
        for (int i = 0; settings && i < settings->GetSize(); i++) {
            DMNode *node = settings->GetNode(i);
            const char *value = node->GetValue("value");
            if (node->id && value)
                texts[node->id] = value;
        }
    }
    return texts;
}

}  // namespace

bool IsProfileFileName(const char *name)
{
    if (!name || name[0] < '1' || name[0] > '9')
        return false;
    const char *end = name;
    while (*end >= '0' && *end <= '9')
        end++;
    const int n = end - name <= 2 ? nTextLeadingInt(name) : 0;
    return n >= 1 && n <= PROFILE_MAX_FILES && strcmp(end, ".xml") == 0;
}

bool IsSaveFileName(const char *name)
{
    static const char kPrefix[] = "profiles/saves/";
    if (!name || strncmp(name, kPrefix, sizeof kPrefix - 1) != 0 || !name[sizeof kPrefix - 1])
        return false;
    return !strstr(name, "..") && !strchr(name, '\\') && !strchr(name, ':');
}

// --- Profile

Profile::Profile() : random_(AppRandom())
{
}

Profile::~Profile()
{
    nStringFree(file_name_);
}

void Profile::ReleaseDatabase()
{
    if (db_)
        dman().ReleaseDatabase(db_);
    db_ = nullptr;
}

void Profile::Load(const char *file_name)
{
    ReleaseDatabase();
    char *copy = nStringDuplicate(file_name);
    nStringFree(file_name_);
    file_name_ = copy;
    char name[300];
    snprintf(name, sizeof name, "user://profiles/%s", file_name_);
    db_ = dman().GetDatabase(name);
    // Every profile this program writes names its player, so a file without a name (one
    // cut to 0 bytes, say) is as damaged as one whose XML does not read. One that could
    // not be reached (said by the reader) is not damaged: it is kept as it is.
    // The reader's failure to reach it reads as a parse error too: asked first.
    const char *why = WasUnreached(name)                         ? nullptr
                      : db_->HadParseError()                     ? "its XML does not read whole"
                      : !db_->GetValue("!INFO", "name", "value") ? "it names no player"
                                                                  : nullptr;
    damage_ = Damage::None;
    dirty_ = false;
    hold_.Release();
    if (why) {
        // What did read is to replace the damaged file (ProfileManager names it first when
        // it has no name): at once when its copy is kept, so that it is kept aside once,
        // not at every start; otherwise at the first save that can keep the copy.
        bool kept = ReportDamagedFile("profile", name, why, &hold_);
        damage_ = kept ? Damage::KeptAside : Damage::NotKeptAside;
        dirty_ = true;
    }
    // A name longer than a name can be (one edited in, or written by an older version) is
    // held to it, said, and written back so: what this program writes its reader reads
    // whole at the next start.
    const char *stored = db_->GetValue("!INFO", "name", "value");
    if (stored && strlen(stored) > PROFILE_MAX_NAME) {
        ov->OV_Printf("Profile '%s': the player's name is %zu characters long, more than a name holds; read as its "
                      "first %d.\n",
                      file_name_, strlen(stored), (int)PROFILE_MAX_NAME);
        SetName(stored);
    }
    DMArray *info = db_->GetArray("!INFO");
    DMNode *node = info ? info->GetNode("time_active") : nullptr;
    time_active_ = 0;
    for (int i = 0; node && i < node->count; i++) {
        if (nStringsMatch(node->pairs[i].key, "value")) {
            time_active_ = ProfileNumberOfText(this, "!INFO", "time_active", "value", node->pairs[i].value,
                                               PROFILE_TIME_MS);
            break;
        }
    }
}

void Profile::Reset(const char *file_name)
{
    nString player = db_ ? GetName() : nString();
    ReleaseDatabase();
    char *copy = nStringDuplicate(file_name);
    nStringFree(file_name_);
    file_name_ = copy;
    char name[300];
    snprintf(name, sizeof name, "user://profiles/%s", file_name_);
    dman().ReleaseDatabase(name);  // no listed profile uses a free name: anything there is stale
    db_ = dman().CreateDatabase(name);
    db_->SetValue("!INFO", "name", "value", player.Get() ? player.Get() : "");
    damage_ = Damage::None;
    hold_.Release();
    dirty_ = true;
}

void Profile::MoveTo(const char *file_name)
{
    char name[300];
    snprintf(name, sizeof name, "user://profiles/%s", file_name);
    dman().ReleaseDatabase(name);  // no listed profile uses a free name: anything there is stale
    DMDatabase *moved = dman().CreateDatabase(name);
    if (db_) {
        moved->TakeLoad(db_);
        dman().ReleaseDatabase(db_);
    }
    db_ = moved;
    char *copy = nStringDuplicate(file_name);
    nStringFree(file_name_);
    file_name_ = copy;
    hold_.Release();
    dirty_ = true;
}

bool Profile::Save()
{
    if (!dirty_)
        return true;
    if (!db_) {
        ov->OV_Popupf(1, "Profile has no database set!\n");
        return false;
    }
    if (!hold_.MayWrite(db_->name))
        return false;
    nString name = GetName();
    ov->OV_Printf("Saving profile '%s'\n", name.Get() ? name.Get() : "");
    char text[16];
    snprintf(text, sizeof text, "%d", time_active_);
    db_->SetValue("!INFO", "time_active", "value", text);
    if (!db_->Save(db_->name))
        return false;
    if (void (*action)(Profile *) = after_next_write_) {
        after_next_write_ = nullptr;
        action(this);
    }
    return true;
}

void Profile::Delete()
{
    if (!db_)
        return;
    DMArray *timelines = db_->GetArray("!TIMELINES");
    for (int i = 0; timelines && i < timelines->GetSize(); i++) {
        const char *save = timelines->GetNode(i)->GetValue("savefile");
        if (!save)
            continue;
        if (!IsSaveFileName(save)) {
            IgnoreFileName(save);
            continue;
        }
        char path[600];
        snprintf(path, sizeof path, "user://%s", save);
        if (!DeletePlayerFile(path)) {
            ov->OV_PrintDebugf(1, "Deleting save file '%s' failed.\n", path);
            TellRefusedDeletion(path);
        }
    }
    ov->OV_Printf("Deleting file '%s'\n", db_->name ? db_->name : "");
    if (db_->name && !DeletePlayerFile(db_->name))
        TellRefusedDeletion(db_->name);
    ReleaseDatabase();
}

namespace {

// The categories of a profile that hold nothing a player would miss: the profile's own
// lines (its name, and the time it was active, which grows on the menus as much as in
// battle), which timeline is the current one, the squad's chosen upgrades and the score
// service's name for the player. Every other category is the game's record of play.
const char *const kNoProgress[] = {"!INFO", "!SAVE_STATE", "team_setup", "GAME_CENTER"};

bool HoldsNoProgress(const char *category)
{
    for (const char *listed : kNoProgress)
        if (nStringsMatch(category, listed))
            return true;
    return false;
}

}  // namespace

bool Profile::HasProgress()
{
    for (int a = 0; db_ && a < db_->GetNumberOfArrays(); a++) {
        DMArray *category = db_->GetArray(a);
        if (!category || HoldsNoProgress(category->id))
            continue;
        // A record with something in it beside its id: a mission played or rated, a
        // feature or chapter unlocked, a statistic, an achievement, a score, a saved game.
        for (int i = 0; i < category->GetSize(); i++) {
            const DMNode *node = category->GetNode(i);
            for (int k = 0; node && k < node->count; k++)
                if (!nStringsMatch(node->pairs[k].key, "id"))
                    return true;
        }
    }
    return false;
}

nString Profile::GetName()
{
    return nString(db_ ? db_->GetValue("!INFO", "name", "value") : nullptr);
}

void Profile::SetName(const char *name)
{
    char cut[PROFILE_MAX_NAME + 1];
    snprintf(cut, sizeof cut, "%s", name ? name : "");
    SetValue("!INFO", "name", "value", cut);
}

const char *Profile::GetValue(const char *category, const char *id, const char *key)
{
    return db_ ? db_->GetValue(category, id, key) : nullptr;
}

void Profile::SetValue(const char *category, const char *id, const char *key, const char *value)
{
    if (!id || !value || !db_)
        return;
    db_->SetValue(category, id, key, value);
    dirty_ = true;
}

void Profile::SetValuef(const char *category, const char *id, const char *key, const char *format, ...)
{
    if (!id || !format)
        return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    SetValue(category, id, key, text);
}

void Profile::AddTag(const char *category, const char *id)
{
    SetValue(category, id, "tag", "1");
}

bool Profile::TagExists(const char *category, const char *id)
{
    DMArray *array = db_ ? db_->GetArray(category) : nullptr;
    return array && array->GetNode(id) != nullptr;
}

bool Profile::IsAcknowledged(const char *category, const char *id)
{
    const char *ack = GetValue(category, id, "ack");
    return ack && ack[0] == '1';
}

void Profile::SetAcknowledged(const char *category, const char *id, bool flag)
{
    if (flag) {
        SetValue(category, id, "ack", "1");
        return;
    }
    DMArray *array = db_ ? db_->GetArray(category) : nullptr;
    if (DMNode *node = array ? array->GetNode(id) : nullptr) {
        node->RemoveValue("ack");
        dirty_ = true;
    }
}

void Profile::RemoveValue(const char *category, const char *id, const char *key)
{
    DMArray *array = db_ ? db_->GetArray(category) : nullptr;
    if (DMNode *node = array ? array->GetNode(id) : nullptr) {
        node->RemoveValue(key);
        dirty_ = true;
    }
}

bool Profile::RemoveValue(const char *category, const char *id)
{
    DMArray *array = db_ ? db_->GetArray(category) : nullptr;
    if (!array || !array->RemoveNode(id))
        return false;
    dirty_ = true;
    return true;
}

bool Profile::RemoveCategory(const char *category)
{
    if (!db_ || !db_->RemoveArray(category))
        return false;
    dirty_ = true;
    return true;
}

int Profile::GetNumberOfValuesInCategory(const char *category)
{
    return db_ ? db_->GetArraySize(category) : 0;
}

const char *Profile::GetValueNameByIndex(const char *category, int index)
{
    return db_ ? db_->GetValue(category, index, "id") : nullptr;
}

int Profile::GetStatisticsInt(const char *name)
{
    DMArray *stats = db_ ? db_->GetArray("STATS") : nullptr;
    DMNode *node = stats ? stats->GetNode(name) : nullptr;
    for (int i = 0; node && i < node->count; i++)
        if (nStringsMatch(node->pairs[i].key, "int"))
            return ProfileNumberOfText(this, "STATS", name, "int", node->pairs[i].value, PROFILE_WHOLE);
    return 0;
}

void Profile::SetStatisticsInt(const char *name, int value)
{
    SetValuef("STATS", name, "int", "%d", value);
}

void Profile::ChangeStatisticsInt(const char *name, int delta)
{
    SetStatisticsInt(name, SaturatingAdd(GetStatisticsInt(name), delta));
}

void Profile::Update(float seconds)
{
    // Held first: a step of any size (or not a number) adds at most what an int can take;
    // the sum is held to what a time in milliseconds can be, so that the time written at
    // the next save is one the profile's reader takes back as written.
    time_active_ = PlayerTimeMs(SaturatingAdd(time_active_, (long long)Clamp((double)seconds * 1000.0, -4e9, 4e9)));
}

// --- ProfileManager

ProfileManager::ProfileManager()
{
    profiles_.SetShrink(true);
    marked_.SetShrink(true);
}

ProfileManager::~ProfileManager()
{
    for (int i = 0; i < profiles_.Count(); i++)
        delete profiles_[i];
    for (int i = 0; i < marked_.Count(); i++)
        delete marked_[i];
    profiles_.Clear();
    marked_.Clear();
    prof = nullptr;
}

void ProfileManager::Initialize()
{
    loc_man().Localize("Player");
    RegisterProfileScriptFunctions();
    LoadProfiles();
}

// Frees every profile object (listed and marked) and releases their databases; the
// files stay as they are.
void ProfileManager::FreeProfiles()
{
    for (int i = 0; i < marked_.Count(); i++) {
        Profile *p = marked_[i];
        if (DMDatabase *db = p->LockDatabase())
            dman().ReleaseDatabase(db);
        delete p;
    }
    marked_.Clear();
    for (int i = 0; i < profiles_.Count(); i++) {
        Profile *p = profiles_[i];
        if (DMDatabase *db = p->LockDatabase())
            dman().ReleaseDatabase(db);
        delete p;
    }
    profiles_.Clear();
    unreadable_.clear();
    listed_order_.clear();
    index_on_disk_.clear();
    index_identity_.clear();
    late_active_.clear();
    stand_in_ = nullptr;
    stand_in_for_.clear();
    prof = nullptr;
}

void ProfileManager::Clear()
{
    FreeProfiles();
    index_ = nullptr;
    index_hold_.Release();
}

void ProfileManager::LoadProfiles()
{
    ov->OV_Printf("Loading all profiles.\n");
    FreeProfiles();
    index_hold_.Release();
    // Something in the folder's place: nothing is made over it and nothing is read
    // beneath it. The new player's profile and the index are saved below all the same:
    // refused, they wait in the writer and are made once it is removed.
    const bool in_the_way = ProfilesFolderInTheWay();
    if (in_the_way) {
        // Nothing is read beneath it: an index the player puts there later is read before
        // it is written over (ReadIndexOnceReached).
        NoteNotRead(kIndexFile);
        // Named as what stands there, a link with what it leads to.
        std::string what = WhatStandsAt("user://profiles");
        if (what.empty())
            what = KindWords(KindOfFile("user://profiles"));
        ov->OV_PrintDebugf(1, "The profiles folder 'user://profiles' is %s in the way: the profiles are saved once it "
                              "is removed.\n",
                           what.c_str());
    } else if (!MakePlayerFolder("user://profiles")) {
        // Something in the place of the folder (a file), or no right to make it: no
        // profile reads or saves. Said now, to the player too, not at the first save;
        // a warning, as the saves wait until the folder can be made.
        const FileFailure why = LastFileFailure(kIndexFile);
        ov->OV_PrintDebugf(1, "The profiles folder 'user://profiles' cannot be made (%s): no profile can be read or "
                              "saved.\n",
                           FailureWords(kIndexFile, why).c_str());
        RaiseFailedSaveNotice(kIndexFile, why, FailedStep::Folder);
    }
    if (!in_the_way)
        RemoveUnfinishedWrites("user://profiles/");
    // Why the index cannot be trusted to list the player's profiles; empty when sound.
    std::string damage;
    // What the index holds is damaged (not only wrong about the folder): nothing of it is
    // applied, its settings and any other record, but the profiles it lists.
    bool records_damaged = false;
    bool index_opens = !in_the_way && FileOpens(kIndexFile);
    bool index_in_the_way = false;
    const bool index_missing = in_the_way || (!index_opens && FileMissing(kIndexFile));
    // An index whose way is blocked is no damaged file: said by the reader, kept as it
    // is and not written over before it has been read. A folder or an unreadable file
    // in its place: nothing to read, and nothing to be replaced without a copy.
    if (!index_opens && !index_missing && WayIsBlocked(kIndexFile, LastFileFailure(kIndexFile))) {
        long size = 0;
        bool unreadable = false;
        char *read = ReadWholeFile(kIndexFile, &size, &unreadable);
        // The way cleared meanwhile: the index is read as it is, never passed over (an
        // index taken for empty would be written over without the profiles it lists).
        index_opens = read != nullptr;
        free(read);
        // The player's profiles are not shown while the index cannot be reached: said on
        // screen at the start, with what blocks it, not at the first save.
        if (!index_opens)
            RaiseFailedSaveNotice(kIndexFile, LastFileFailure(kIndexFile), FailedStep::Read);
    } else if (!index_opens && !index_missing) {
        const FileFailure why = LastFileFailure(kIndexFile);
        if (StandsInTheWay(KindOfFile(kIndexFile))) {
            // No file at the index's name (a folder, a pipe, a link): no damaged index, and
            // nothing to keep aside. What stands there is said; the profiles are listed
            // from the folder, and the index's save waits until it is taken away.
            ov->OV_PrintDebugf(1, "The profile index '%s' cannot be read: %s; the profiles in the folder are listed "
                                  "again.\n",
                               kIndexFile, FailureWords(kIndexFile, why).c_str());
            index_in_the_way = true;
        } else {
            damage = "it does not open";
        }
    }
    if (!index_opens) {
        index_ = dman().CreateDatabase(kIndexFile);
    } else {
        index_ = dman().GetDatabase(kIndexFile);
        // Its way blocked between the look and the read: not damaged, said by the reader,
        // kept as it is and read again before it is written (ReadIndexOnceReached).
        if (WasUnreached(kIndexFile))
            index_->RemoveArray("!PROFILE_INDEX");
        else if (index_->HadParseError())
            damage = "its XML does not read whole";
        else if (index_->GetNumberOfArrays() == 0)
            damage = "it holds nothing";
        records_damaged = !damage.empty();
        // What the player's index holds, as read: not written again while the run's is
        // the same.
        if (damage.empty() && !WasUnreached(kIndexFile)) {
            index_on_disk_ = IndexRecords(index_);
            index_identity_ = FileIdentity(kIndexFile);
        }
    }
    DMArray *list = index_->GetArray("!PROFILE_INDEX");
    if (!list)
        list = index_->AddArray("!PROFILE_INDEX");
    // The active player is remembered by position in the list as read; the list may be
    // rebuilt below, so the position is turned into its file first.
    const bool listed_none = list->GetSize() == 0;
    const char *remembered = index_->GetValue("!STATE", "ACTIVE_PROFILE", "index");
    int active_position = -1;
    if (remembered) {
        const nTextNumberStatus status =
            nTextReadInt(remembered, &active_position, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT);
        // A position that is not wholly a number, or beyond the int range, names no player.
        if (status != NTEXT_NUMBER) {
            active_position = -1;
            DataSayBadNumber(kIndexFile, "ACTIVE_PROFILE", "index", remembered, status, "-1, no remembered player");
        }
    }
    DMNode *active_node = active_position >= 0 && active_position < list->GetSize() ? list->GetNode(active_position)
                                                                                    : nullptr;
    const std::string active_file = active_node && active_node->GetValue("id") ? active_node->GetValue("id") : "";
    char name[300];
    for (int i = 0; i < list->GetSize(); i++) {
        const char *file = list->GetNode(i)->GetValue("id");
        if (IsProfileFileName(file) && !NameTaken(file))
            listed_order_.push_back(file);
        // Only "<n>.xml", each once: anything else could name another file, and two
        // profiles must never share one database.
        if (!IsProfileFileName(file) || NameTaken(file)) {
            IgnoreFileName(file);
            if (damage.empty())
                damage = std::string("it lists '") + (file ? file : "") + "', which is no profile of its own";
            records_damaged = true;
            continue;
        }
        snprintf(name, sizeof name, "user://profiles/%s", file);
        if (!FileOpens(name)) {
            // A profile the index lists is the player's progress. Gone, the index is wrong
            // about it. Anything else stays listed, unloaded and never written over, so that
            // the player finds it again once it reads: a file there that cannot be read (no
            // permission, a read error), or something in the way at its name (a folder, a
            // pipe, a link), which is no damage of the index.
            const FileFailure why = LastFileFailure(name);
            // Something other than a file at its name, or a file the game has no right to
            // read, cannot be reached: nothing is known to be wrong with the player's
            // file, so it is no damage, as everywhere: a warning. A file that fails to
            // read otherwise (a read error) is an error.
            const bool unreached = StandsAtTheName(name, why) || ErrorIsOneOf(why.error, {EACCES, EPERM});
            ov->OV_PrintDebugf(unreached ? 1 : 2, "The profile '%s' listed in the index does not open: %s.\n", name,
                               FailureWords(name, why).c_str());
            if (FileMissing(name)) {
                if (damage.empty())
                    damage = std::string("it lists '") + file + "', which does not open";
                continue;
            }
            unreadable_.push_back(file);
            // The player's progress is not shown while it cannot be reached: said on
            // screen at the start, with what stands there or the system's reason.
            if (unreached)
                RaiseFailedSaveNotice(name, why, FailedStep::Read);
            continue;
        }
        ListProfile(file);
    }
    // An index that lists nothing, or cannot be trusted, is rebuilt from the profiles in
    // the folder: those it did list keep their order, the others follow by number.
    if (!damage.empty())
        index_on_disk_.clear();
    const bool kept_aside = !damage.empty() && ReportDamagedFile("profile index", kIndexFile, damage, &index_hold_);
    if (!damage.empty() || listed_none || index_in_the_way) {
        for (int n = 1; n <= PROFILE_MAX_FILES && !in_the_way; n++) {
            char file[16];
            snprintf(file, sizeof file, "%d.xml", n);
            snprintf(name, sizeof name, "user://profiles/%s", file);
            if (NameTaken(file) || !FileOpens(name))
                continue;
            ListProfile(file);
        }
        StoreProfileList();
    }
    // No index at a first start is as it should be, a note and no warning; with profiles
    // in the folder it was lost, and is said like any other damage to it.
    const bool index_lost = index_missing && profiles_.Count() > 0;
    if (index_lost)
        ov->OV_PrintDebugf(2, "The profile index '%s' is lost: the profiles in the folder are listed again.\n",
                           kIndexFile);
    else if (index_missing)
        ov->OV_PrintDebugf(0, "Profiles database index doesn't exists. Creating new.\n");
    NameRecoveredProfiles();
    if (profiles_.Count() == 0) {
        if (Profile *p = CreateNewProfile()) {
            SetActiveProfile(p);
            p->SetName(loc_man().Localize("Player"));
        }
    }
    if (records_damaged) {
        // Loads validate before they change anything: the damaged index's settings are
        // not applied (its copy aside keeps them), the run starts with its own.
        for (int i = index_->GetNumberOfArrays() - 1; i >= 0; i--) {
            DMArray *array = index_->GetArray(i);
            if (!nStringsMatch(array->id, "!PROFILE_INDEX")) {
                index_->arrays.Remove(i);
                delete array;
            }
        }
        ov->OV_PrintDebugf(1, "The settings of the damaged profile index '%s' are not used: the volumes and the "
                              "window mode are the game's own until they are set again.\n",
                           kIndexFile);
    } else {
        ApplySettings(index_);
    }
    // What this run's settings are at its start: a setting it changes later is the
    // player's newer choice over an index read late (ReadIndexOnceReached).
    settings_at_start_ = SettingsNow(index_);
    late_active_.clear();
    read_late_ = false;
    if (!active_file.empty()) {
        Profile *active = FindProfile(active_file.c_str());
        if (active)
            SetActiveProfile(active);
        else if (std::find(unreadable_.begin(), unreadable_.end(), active_file) != unreadable_.end())
            ov->OV_Printf("The active profile '%s' cannot be reached now: the first profile is played in its place, "
                          "and '%s' stays the one remembered.\n",
                          active_file.c_str(), active_file.c_str());
        else
            ov->OV_Printf("The active profile '%s' is gone: the first profile is active.\n", active_file.c_str());
    } else if (remembered && listed_none) {
        // An index that listed nothing: the position counts in the folder's list.
        SetActiveProfile(active_position);
    }
    if (!prof && profiles_.Count() > 0)
        prof = profiles_[0];
    // The player the index remembers cannot be reached: the profile played in its place
    // (the first, or a new one) is no choice of the player's, and the index keeps
    // remembering theirs, active again once it reads.
    if (prof && std::find(unreadable_.begin(), unreadable_.end(), active_file) != unreadable_.end()) {
        stand_in_ = prof;
        stand_in_for_ = active_file;
    }
    // What was recovered from damage replaces the damaged files at once, so that each is
    // kept aside once: the profiles, and the rebuilt index.
    for (int i = 0; i < profiles_.Count(); i++)
        if (profiles_[i]->GetDamage() == Profile::Damage::KeptAside)
            profiles_[i]->Save();
    if (kept_aside || index_lost) {
        StoreIndex();
        SaveIndex();
    }
    // The new player's profile and the index are refused now, and wait in the writer.
    if (in_the_way)
        SaveProfiles();
}

bool ProfileManager::SaveIndex()
{
    // Made only after the waiting saves of the profiles it lists: an index on the disk
    // never lists a profile whose file is not there yet.
    std::vector<std::string> files;
    for (int i = 0; i < profiles_.Count(); i++)
        if (profiles_[i]->GetFileName())
            files.push_back(profiles_[i]->GetFileName());
    files.insert(files.end(), unreadable_.begin(), unreadable_.end());
    WritesAfter order(ProfileFileNames(files));
    const bool saved = index_->Save(index_->name);
    index_on_disk_.clear();
    index_identity_.clear();
    if (saved) {
        index_on_disk_ = IndexRecords(index_);
        index_identity_ = FileIdentity(kIndexFile);
    }
    return saved;
}

bool ProfileManager::IndexAsOnDisk()
{
    return !index_on_disk_.empty() && !index_identity_.empty() && !ChangeWaits(kIndexFile) &&
           FileIdentity(kIndexFile) == index_identity_ && IndexRecords(index_) == index_on_disk_;
}

void ProfileManager::ListProfile(const char *file)
{
    Profile *p = new Profile;
    p->Load(file);
    char name[300];
    snprintf(name, sizeof name, "user://profiles/%s", file);
    if (WasUnreached(name)) {
        // Its way was blocked when it was read: nothing of it is known, so it is kept
        // listed and as it is (never taken for a new player's empty profile, nor written
        // or deleted), and read at a later start.
        delete p;
        unreadable_.push_back(file);
        return;
    }
    profiles_.InsertLast(p);
}

void ProfileManager::ReadIndexOnceReached()
{
    if (!WasUnreached(kIndexFile) || !FileOpens(kIndexFile))
        return;
    DMDatabase read;
    read.Load(kIndexFile);
    if (WasUnreached(kIndexFile))
        return;  // blocked again: the save is refused and told
    ov->OV_Printf("The profile index '%s' is read now that it can be reached: the profiles it lists and the settings "
                  "this run has not changed are kept.\n",
                  kIndexFile);
    // A damaged index gives nothing of its settings or its active player (its copy is
    // kept aside); the files it lists are the player's all the same.
    const bool damaged = read.HadParseError() || !read.Damage().empty();
    if (damaged)
        ReportDamagedFile("profile index", kIndexFile,
                          read.Damage().empty() ? "its XML does not read whole" : read.Damage(), &index_hold_);
    // What it lists and this run does not hold stays listed, read at a later start.
    DMArray *list = read.GetArray("!PROFILE_INDEX");
    for (int i = 0; list && i < list->GetSize(); i++) {
        const char *file = list->GetNode(i)->GetValue("id");
        if (IsProfileFileName(file) && !NameTaken(file))
            unreadable_.push_back(file);
    }
    if (damaged)
        return;
    // The active player it remembers stays so while this run has chosen none.
    const char *remembered = read.GetValue("!STATE", "ACTIVE_PROFILE", "index");
    int position = -1;
    if (!prof && remembered && nTextReadInt(remembered, &position, 0, INT_MAX, NTEXT_WHOLE_TEXT) == NTEXT_NUMBER &&
        list && position < list->GetSize() && IsProfileFileName(list->GetNode(position)->GetValue("id")))
        late_active_ = list->GetNode(position)->GetValue("id");
    // Each setting the run has changed since its start is the player's newer choice; every
    // other one is the index's, taken into the run as a start takes it.
    DMArray *theirs = read.GetArray("!SETTINGS");
    const std::map<std::string, std::string> now = SettingsNow(index_);
    DMDatabase taken;
    for (int i = 0; theirs && i < theirs->GetSize(); i++) {
        DMNode *node = theirs->GetNode(i);
        const char *value = node->GetValue("value");
        if (!node->id || !value)
            continue;
        const auto at_start = settings_at_start_.find(node->id);
        const auto in_run = now.find(node->id);
        const bool changed = in_run != now.end() && (at_start == settings_at_start_.end() ||
                                                      at_start->second != in_run->second);
        if (changed)
            continue;
        index_->SetValue("!SETTINGS", node->id, "value", value);
        taken.SetValue("!SETTINGS", node->id, "value", value);
    }
    ApplySettings(&taken, false);
    // What was taken is the run's ground now: a later change of it is the run's own.
    const std::map<std::string, std::string> applied = SettingsNow(index_);
    for (int i = 0; i < taken.GetArraySize("!SETTINGS"); i++) {
        const char *key = taken.GetArray("!SETTINGS")->GetNode(i)->id;
        const auto at = applied.find(key ? key : "");
        if (at != applied.end())
            settings_at_start_[at->first] = at->second;
    }
    read_late_ = true;
}

// A profile recovered from damage always has a name (whether its copy was kept or not),
// the one the Profiles list would show for it ("Player <position>"), or the next number
// when another profile has that name: an empty name marks the program's own temporary
// profile, which a new profile replaces. So does a profile with no name that holds a
// player's progress (an older version wrote such a profile when it recovered one, or the
// file was edited by hand): it is no temporary one.
void ProfileManager::NameRecoveredProfiles()
{
    for (int i = 0; i < profiles_.Count(); i++) {
        Profile *p = profiles_[i];
        if (!p->GetName().IsEmpty() || !(p->HadDamage() || p->HasProgress()))
            continue;
        nString player;
        for (int n = i + 1;; n++) {
            player.Format("%s %d", loc_man().Localize("Player"), n);
            if (!NameListed(player.Get()))
                break;
        }
        p->SetName(player.Get());
        if (!p->HadDamage())
            ov->OV_Printf("The profile 'user://profiles/%s' has no name but holds progress: named '%s'.\n",
                          p->GetFileName(), player.Get());
    }
}

bool ProfileManager::NameListed(const char *player)
{
    for (int i = 0; i < profiles_.Count(); i++) {
        nString other = profiles_[i]->GetName();
        if (nStringsMatch(other.Get(), player))
            return true;
    }
    return false;
}

Profile *ProfileManager::FindProfile(const char *file_name)
{
    for (int i = 0; i < profiles_.Count(); i++)
        if (nStringsMatch(profiles_[i]->GetFileName(), file_name))
            return profiles_[i];
    return nullptr;
}

std::vector<std::string> ProfileManager::StoreProfileList()
{
    std::vector<std::string> files;
    for (int i = 0; i < profiles_.Count(); i++)
        files.push_back(profiles_[i]->GetFileName() ? profiles_[i]->GetFileName() : "");
    // A profile that could not be read keeps its place in the player's list: after the
    // nearest one listed before it that is still listed (first when none is); one the
    // player's list did not hold follows the rest.
    for (const std::string &file : unreadable_) {
        const auto listed = std::find(listed_order_.begin(), listed_order_.end(), file);
        if (listed == listed_order_.end()) {
            files.push_back(file);
            continue;
        }
        size_t at = 0;
        for (auto before = listed_order_.begin(); before != listed; ++before) {
            const auto found = std::find(files.begin(), files.end(), *before);
            if (found != files.end())
                at = (size_t)(found - files.begin()) + 1;
        }
        files.insert(files.begin() + (long)at, file);
    }
    index_->RemoveArray("!PROFILE_INDEX");
    DMArray *list = index_->AddArray("!PROFILE_INDEX");
    for (const std::string &file : files)
        list->AddNode(file.c_str());
    return files;
}

void ProfileManager::StoreIndex()
{
    const std::vector<std::string> files = StoreProfileList();
    index_->RemoveArray("!STATE");
    index_->AddArray("!STATE");
    // The active player by its place in the list as stored: the one the index remembers
    // while it cannot be read and this run plays a stand-in.
    std::string active_file = prof && prof->GetFileName() ? prof->GetFileName() : "";
    const std::string &unread_active = !prof ? late_active_ : prof == stand_in_ ? stand_in_for_ : std::string();
    if (!unread_active.empty() && std::find(unreadable_.begin(), unreadable_.end(), unread_active) != unreadable_.end())
        active_file = unread_active;
    const auto at = std::find(files.begin(), files.end(), active_file);
    int active = active_file.empty() || at == files.end() ? -1 : (int)(at - files.begin());
    if (prof || active >= 0) {
        char text[16];
        snprintf(text, sizeof text, "%d", active);
        index_->SetValue("!STATE", "ACTIVE_PROFILE", "index", text);
    }
    StoreSettings(index_);
}

bool ProfileManager::SaveProfiles(bool *active_saved)
{
    ov->OV_Printf("Saving all profiles.\n");
    MoveOffFilesPutInPlace();
    const bool ok = SaveAll(active_saved);
    // A new profile moved off a file of the player's is told once its save is settled (the
    // notices of its refusal taken back), whether it is on the disk yet or waits.
    for (const auto &move : moves_to_tell_) {
        const std::string name = "user://profiles/" + move.second;
        const bool saved = !ChangeWaits(name.c_str()) && FileOpens(name.c_str());
        AddToPlayerNotice(std::string("Your new profile ") + (saved ? "is saved as" : "takes the name") + " \"profiles/" +
                          move.second + "\" in the game's save folder: \"profiles/" + move.first +
                          "\" there is a file the game has not read, kept as it is and read at the next start.");
    }
    moves_to_tell_.clear();
    return ok;
}

bool ProfileManager::SaveAll(bool *active_saved)
{
    // The profiles first: the index written after them names no file that is not there.
    bool ok = true, active_ok = true, index_may_list = true;
    for (int i = 0; i < profiles_.Count(); i++) {
        Profile *p = profiles_[i];
        const bool saved = p->Save();
        if (p == prof)
            active_ok = saved;
        ok = saved && ok;
        if (!saved) {
            // An older file of the profile is still listed well; one never written is not,
            // unless its save waits in the writer: the index then waits behind it.
            char name[300];
            snprintf(name, sizeof name, "user://profiles/%s", p->GetFileName() ? p->GetFileName() : "");
            index_may_list = index_may_list && (FileOpens(name) || ChangeWaits(name));
        }
    }
    if (active_saved)
        *active_saved = active_ok;
    if (!index_)
        index_ = dman().CreateDatabase(kIndexFile);
    ReadIndexOnceReached();
    // An index read late is left as it is while this run has nothing of its own to add: no
    // profile, none marked, no setting changed since the start.
    if (read_late_ && profiles_.Count() == 0 && marked_.Count() == 0 && SettingsNow(index_) == settings_at_start_)
        return ok;
    StoreIndex();
    bool index_ok = false;
    if (!index_may_list)
        ov->OV_PrintDebugf(1, "The profile index is not written: a profile it would list could not be written.\n");
    else if (IndexAsOnDisk())
        index_ok = true;  // the player's index holds all of it already: left as it is
    else
        index_ok = index_hold_.MayWrite(kIndexFile) && SaveIndex();
    // The marked profiles' files go only once an index that no longer lists them is on
    // the disk; until then they wait, marked, for a later save.
    if (index_ok && marked_.Count() > 0) {
        ov->OV_Printf("Deleting profiles marked for deletion.\n");
        for (int i = 0; i < marked_.Count(); i++) {
            marked_[i]->Delete();
            delete marked_[i];
        }
        marked_.Clear();
    }
    return ok && index_ok;
}

bool ProfileManager::MoveOffFilesPutInPlace()
{
    bool moved = false;
    for (int i = 0; i < profiles_.Count(); i++) {
        Profile *p = profiles_[i];
        if (!p->GetFileName())
            continue;
        const std::string old_file = p->GetFileName();
        const std::string old_name = "user://profiles/" + old_file;
        // Only a name taken unseen and not written since is marked.
        FileFailure why;
        if (!WasUnreached(old_name.c_str()) || MayWriteUnreached(old_name.c_str(), &why) != UnreachedWrite::NotRead)
            continue;
        const char *free = GetFreeProfileFilename();
        if (!free)
            continue;  // no name left: its save is refused for the file there, and said
        const std::string new_file = free;
        const std::string new_name = "user://profiles/" + new_file;
        p->MoveTo(new_file.c_str());
        // The file found there is the player's: listed, and read at the next start.
        unreadable_.push_back(old_file);
        MoveWaitingSave(old_name.c_str(), new_name.c_str());
        ov->OV_PrintDebugf(1, "The new profile '%s' takes the name '%s': a file the game has not read stands at "
                              "its name now, and is kept as it is and listed.\n",
                           old_name.c_str(), new_name.c_str());
        moves_to_tell_.push_back({old_file, new_file});
        moved = true;
    }
    return moved;
}

void ProfileManager::KeepFilesPutInPlace()
{
    if (MoveOffFilesPutInPlace())
        SaveProfiles();
}

bool ProfileManager::NameTaken(const char *file_name)
{
    if (FindProfile(file_name))
        return true;
    for (const std::string &file : unreadable_)
        if (nStringsMatch(file.c_str(), file_name))
            return true;
    for (int i = 0; i < marked_.Count(); i++)
        if (nStringsMatch(marked_[i]->GetFileName(), file_name))
            return true;
    return false;
}

const char *ProfileManager::GetFreeProfileFilename()
{
    static char file[512];
    const bool in_the_way = ProfilesFolderInTheWay();
    for (int n = 1; n <= PROFILE_MAX_FILES; n++) {
        snprintf(file, sizeof file, "%d.xml", n);
        char name[64];
        snprintf(name, sizeof name, "user://profiles/%d.xml", n);
        // A folder or an unreadable file in the way is not free: the profile could never be
        // saved. Nothing is beneath something in the profiles folder's place.
        if (!NameTaken(file) && (in_the_way || FileMissing(name))) {
            // Taken unseen: not written over should the player put a file there before
            // the profile is saved (KeepFilesPutInPlace).
            if (in_the_way)
                NoteNotRead(name);
            return file;
        }
    }
    if (KindOfFile("user://profiles") != FileKind::Folder) {
        MakePlayerFolder("user://profiles");
        const FileFailure why = LastFileFailure(kIndexFile);
        ov->OV_Popupf(1, "No profile can be made: the profiles folder 'user://profiles' cannot be made (%s).\n",
                      FailureWords(kIndexFile, why).c_str());
        return nullptr;
    }
    // Every name taken, or hidden: a profiles folder that cannot be searched hides every
    // name in it, which is no lack of room.
    const char *first = "user://profiles/1.xml";
    if (!FileOpens(first)) {
        const FileFailure why = LastFileFailure(first);
        if (why.unsearchable) {
            ov->OV_PrintDebugf(2, "No profile can be made: %s.\n", FailureWords(first, why).c_str());
            RaiseFailedSaveNotice(first, why, FailedStep::Write);
            return nullptr;
        }
    }
    ov->OV_Popupf(1, "Too many profiles files in <userdata>/profiles folder.\n");
    return nullptr;
}

Profile *ProfileManager::CreateNewProfile()
{
    if (!ProfilesFolderInTheWay())
        MakePlayerFolder("user://profiles");
    const char *file = GetFreeProfileFilename();
    if (!file)
        return nullptr;
    Profile *p = new Profile;
    p->Reset(file);
    profiles_.InsertLast(p);
    SetActiveProfile(p);
    if (profiles_.Count() >= 2 && profiles_[0]->GetName().IsEmpty() && !profiles_[0]->HasProgress()) {
        ov->OV_Printf("Detecting temporary profile at index #0, deleting it..\n");
        DeleteProfile(profiles_[0]);
    }
    return p;
}

bool ProfileManager::DeleteProfile(Profile *profile)
{
    int index = GetProfileIndex(profile);
    if (index < 0)
        return false;  // null, already marked, or not ours
    if (profile == stand_in_)
        stand_in_ = nullptr;
    bool was_active = profile == prof;
    // The last active profile goes only when a replacement can be made.
    if (was_active && profiles_.Count() == 1 && !GetFreeProfileFilename())
        return false;
    nString name = profile->GetName();
    const char *shown = name.Get() ? name.Get() : "";
    char file[300];
    snprintf(file, sizeof file, "user://profiles/%s", profile->GetFileName() ? profile->GetFileName() : "");
    if (profile->GetFileName() && FileOpens(file)) {
        ov->OV_Printf("Marking profile '%s' for deletion.\n", shown);
        marked_.InsertLast(profile);
        profiles_.Remove(index);
    } else {
        ov->OV_Printf("Deleting profile '%s' (#%d)\n", shown, index);
        profiles_.Remove(index);
        profile->Delete();
        delete profile;
    }
    if (was_active) {
        prof = nullptr;
        if (profiles_.Count() == 0)
            CreateNewProfile();
        else
            prof = profiles_[0];
    }
    return true;
}

void ProfileManager::DeleteAllProfiles()
{
    nArray<Profile *> listed = profiles_;
    for (int i = 0; i < listed.Count(); i++)
        if (GetProfileIndex(listed[i]) >= 0)
            DeleteProfile(listed[i]);
    if (profiles_.Count() == 0)
        CreateNewProfile();
    if (prof) {
        SetActiveProfile(prof);
        prof->SetName(loc_man().Localize("Player"));
    }
    SaveProfiles();
}

int ProfileManager::GetProfileIndex(Profile *profile)
{
    for (int i = 0; i < profiles_.Count(); i++)
        if (profiles_[i] == profile)
            return i;
    return -1;
}

Profile *ProfileManager::GetProfileByIndex(int index)
{
    return index >= 0 && index < profiles_.Count() ? profiles_[index] : nullptr;
}

void ProfileManager::SetActiveProfile(Profile *profile)
{
    if (!profile) {
        ov->OV_Popupf(1, "ProfileManager::SetActiveProfile Trying to set null profile!");
        return;
    }
    prof = profile;
    profile->MarkDirty();
    // Another player chosen: that one is remembered.
    if (profile != stand_in_)
        stand_in_ = nullptr;
}

bool ProfileManager::SetActiveProfile(int index)
{
    Profile *p = GetProfileByIndex(index);
    if (!p)
        return false;
    SetActiveProfile(p);
    return true;
}

nString ProfileManager::TrimProfileName(const char *name)
{
    char cut[PROFILE_MAX_NAME + 1];
    snprintf(cut, sizeof cut, "%s", name ? name : "");
    const char *p = cut;
    while (*p == ' ' || *p == '\t')
        p++;
    size_t n = strlen(p);
    while (n > 0 && p[n - 1] == ' ')
        n--;
    nString out;
    out.Format("%.*s", (int)n, p);
    return out;
}

bool ProfileManager::IsProfileNameValid(const char *name)
{
    return ProfileNameRefusal(name) == nullptr;
}

const char *ProfileManager::ProfileNameRefusal(const char *name)
{
    nString trimmed = TrimProfileName(name);
    if (trimmed.IsEmpty())
        return "it is empty";
    if (NameListed(trimmed.Get()))
        return "another profile has it already";
    return nullptr;
}

const char *ProfileManager::GetGlobalValue(const char *key)
{
    return index_ ? index_->GetValue("!SETTINGS", key, "value") : nullptr;
}

void ProfileManager::SetGlobalValue(const char *key, const char *value)
{
    if (!index_)
        index_ = dman().CreateDatabase(kIndexFile);
    index_->SetValue("!SETTINGS", key, "value", value);
}

void ProfileManager::Update(float seconds)
{
    if (prof)
        prof->Update(seconds);
}

ProfileManager &profile_man()
{
    static ProfileManager manager;
    return manager;
}
