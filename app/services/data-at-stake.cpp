#include "app/services/data-at-stake.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/luaman.h"
#include "orvex.h"
#include "ovrecords.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>
#include <string>

namespace {

const NeededDataFile kNeeded[] = {
    {"missions.xml", "campaign data"},
    {"shop.xml", "shop data"},
    {"entities.xml", "entity data"},
    {"weapons.xml", "weapon data"},
    {"powerups.xml", "power-up data"},
    {"spawn-groups.xml", "wave group data"},
    {"spawn-events.xml", "wave event data"},
    {"gameplay-global.xml", "game rules"},
    {"ranks.xml", "rank data"},
    {"timeline.xml", "timeline data"},
    {"texts.xml", "game texts"},
    {"achievements/achievements.xml", "achievement data"},
    {"terrain/assets.xml", "terrain data"},
    {"leaderboards/leaderboards.xml", "leaderboard data"},
    {"ai-player.xml", "test player's hints"},
};

// A program file's kind by its name's ending (in any case): what it is called in words,
// how its end is told, and whether its listed size is all there is to judge (the open
// refuses another size), so that a file at that size need not be read. A script is
// compiled; a picture, a font or a sound is judged by the engine's own reading of its
// kind, the one its loader runs (OV_EXT_FILE_STRUCTURE), so that what the start lets
// through the loader takes, a font whose line of the list was changed included, and a
// picture or sound replaced at another size is used when it reads whole.
enum FileEnd { kEndByListedSize, kEndByCompiling, kEndByStructure };

struct ProgramFileKind {
    const char *ending;
    const char *what;
    FileEnd end;
};

const ProgramFileKind kProgramFileKinds[] = {
    {".lua", "script", kEndByCompiling},
    {".png", "picture", kEndByStructure},
    {".jpg", "picture", kEndByStructure},
    {".jpeg", "picture", kEndByStructure},
    {".tga", "picture", kEndByStructure},
    {".bms", "animation", kEndByListedSize},
    {".mft", "font", kEndByStructure},
    {".wav", "sound", kEndByStructure},
    {".mp3", "music", kEndByStructure},
};

// Why a whole file's bytes do not make one of its kind, in words; empty when they do.
std::string EndDamage(const ProgramFileKind &kind, const char *name, const char *data, size_t size)
{
    char why[400] = "";
    if (kind.end == kEndByCompiling) {
        LuaTextCompiles(data, size, why, sizeof why, name);
        return why;
    }
    // A kind judged by its listed size that is not at it (another size, or no list) is
    // judged by its reader's structure where the engine has one (a TGA picture).
    auto walk = reinterpret_cast<ov_file_structure_fn>(ov->ext ? ov->ext[OV_EXT_FILE_STRUCTURE] : nullptr);
    if (!walk)
        return kind.end == kEndByStructure ? "the engine cannot judge its structure" : "";
    return walk(name, data, size, why, sizeof why) == 0 ? why : "";
}

const ProgramFileKind *KindOf(const char *name)
{
    const size_t length = strlen(name);
    for (const ProgramFileKind &kind : kProgramFileKinds) {
        const size_t ending = strlen(kind.ending);
        if (length > ending && strcasecmp(name + length - ending, kind.ending) == 0)
            return &kind;
    }
    return nullptr;
}

bool IsDataName(const char *name)
{
    const size_t length = strlen(name);
    return length > 4 && strcasecmp(name + length - 4, ".xml") == 0;
}

// Files a mission names itself (its level, the level's pictures and outlines), checked
// when it is entered rather than at the start.
bool IsMissionsOwn(const std::string &name)
{
    return name.rfind("missions/", 0) == 0 || name.rfind("terrain/", 0) == 0;
}

// Hands the file, what it is and why to the engine's "CannotStart", which logs it as an
// error; or, when the failure was logged and counted as one already (told), to
// "CannotStartAsTold", which does not count it again.
void CannotStart(const std::string &name, const char *what, const std::string &why, bool told = false)
{
    const std::string request = name + "\t" + what + "\t" + why;
    ov->OV_CallExtension(told ? "CannotStartAsTold" : "CannotStart", request.c_str());
}

// The damage of the data file or program file at the name, and of the program files a
// data file names (an outline's picture), once each (seen keeps them).
std::string NamedFilesDamage(const std::string &name, std::set<std::string> *seen, std::string *file)
{
    if (!seen->insert(name).second)
        return "";
    *file = name;
    if (!IsDataName(name.c_str()))
        return ProgramFileDamage(name.c_str());
    std::string why = NeededDataDamage(name.c_str());
    if (!why.empty())
        return why;
    DMDatabase *db = dman().GetDatabase(name.c_str());
    for (int a = 0; db && a < db->GetNumberOfArrays(); a++) {
        const DMArray *array = db->GetArray(a);
        for (int n = 0; array && n < array->GetSize(); n++) {
            const DMNode *node = array->GetNode(n);
            for (int p = 0; node && p < node->count; p++) {
                const char *value = node->pairs[p].GetValue();
                if (!value || !(KindOf(value) || IsDataName(value)))
                    continue;
                why = NamedFilesDamage(value, seen, file);
                if (!why.empty())
                    return why;
            }
        }
    }
    return "";
}

}  // namespace

namespace {

// True when the file opens at the size the program directory's list gives it: for a
// kind judged by that size, the bytes the build made and checked, whole, with nothing
// more to read (the start looks at every file it needs). A file of another size, or not
// listed, is read and judged.
bool AtItsListedSize(const char *name)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f)
        return false;
    const char *listed = f->name ? ov->OV_CallExtension("ProgramFileList", f->name) : nullptr;
    const bool at_size = listed && f->size > 0 && std::to_string(f->size) == listed;
    ov->OV_CloseFile(f);
    return at_size;
}

}  // namespace

std::vector<std::string> ProgramFileEndings()
{
    std::vector<std::string> endings;
    for (const ProgramFileKind &kind : kProgramFileKinds)
        endings.push_back(kind.ending);
    return endings;
}

const char kProgramFileAbsent[] = "it is not there";

std::string ProgramFileDamage(const char *name, bool *said)
{
    if (said)
        *said = false;
    const ProgramFileKind *kind = KindOf(name);
    if (kind && kind->end == kEndByListedSize && AtItsListedSize(name))
        return "";
    long size = 0;
    bool unreadable = false;
    FileFailure failure;
    char *data = ReadWholeFile(name, &size, &unreadable, &failure);
    if (!data) {
        if (said)
            *said = unreadable && failure.said;
        return unreadable ? failure.Reason() : kProgramFileAbsent;
    }
    std::string why;
    if (size == 0)
        why = "it is empty";
    else if (kind)
        why = EndDamage(*kind, name, data, (size_t)size);
    free(data);
    return why;
}

const char kEntityTypesFile[] = "entities.xml";

const DMNode *EntityTypeNode(const char *name)
{
    DMDatabase *db = name && name[0] ? dman().GetDatabase(kEntityTypesFile) : nullptr;
    DMArray *types = db ? db->GetArray("entities") : nullptr;
    return types ? types->GetNode(name) : nullptr;
}

namespace {

// The level's lists whose nodes name an entity type under a key, and what the list is
// called in words.
struct TypeNamingList {
    const char *array;
    const char *key;
    const char *what;
};
const TypeNamingList kTypeNamingLists[] = {
    {"starting_troopers", "type", "its starting troopers name"},
    {"waves", "spawn_type", "its waves spawn"},
    {"entities", "type", "its fixed entities name"},
};

}  // namespace

std::string LevelContentDamage(const DMDatabase &level)
{
    for (const TypeNamingList &list : kTypeNamingLists) {
        const DMArray *array = level.GetArray(list.array);
        for (int n = 0; array && n < array->GetSize(); n++) {
            const DMNode *node = array->GetNode(n);
            const char *type = node ? node->GetValue(list.key) : nullptr;
            if (type && !EntityTypeNode(type))
                return std::string(list.what) + " the type '" + type + "', which the game does not have (" +
                       kEntityTypesFile + " holds no such type)";
        }
    }
    const auto names_a_type = [&level](const char *array_id, const char *key) {
        const DMArray *array = level.GetArray(array_id);
        for (int n = 0; array && n < array->GetSize(); n++) {
            const DMNode *node = array->GetNode(n);
            const char *type = node ? node->GetValue(key) : nullptr;
            if (type && type[0])
                return true;
        }
        return false;
    };
    if (!level.GetArray("waves") || level.GetArraySize("waves") == 0)
        return "it holds no waves";
    if (!names_a_type("waves", "spawn_type"))
        return "its waves spawn nothing";
    if (!names_a_type("starting_troopers", "type"))
        return "it names no starting trooper";
    return "";
}

MissionFault MissionFilesDamage(const char *level)
{
    MissionFault fault;
    std::set<std::string> seen;
    fault.why = NamedFilesDamage(level, &seen, &fault.file);
    if (!fault.why.empty())
        return fault;
    fault.file.clear();
    const DMDatabase *db = dman().GetDatabase(level);
    if (!db)
        return fault;
    fault.why = LevelContentDamage(*db);
    if (!fault.why.empty()) {
        fault.file = level;
        fault.holds_no_battle = true;
    }
    return fault;
}

std::string MissionFaultWords(const MissionFault &fault)
{
    return fault.holds_no_battle ? "its level '" + fault.file + "' holds no battle: " + fault.why
                                 : "its file '" + fault.file + "' cannot be read: " + fault.why;
}

const NeededDataFile *NeededDataFiles(size_t *count)
{
    *count = sizeof kNeeded / sizeof kNeeded[0];
    return kNeeded;
}

std::string LoadedDataDamage(const DMDatabase &db, const char *name)
{
    std::string why = db.Damage();
    if (why.empty() && db.GetNumberOfArrays() == 0) {
        if (!FileOpens(name))
            why = "it is not there";
        else if (db.HeldNoElement())
            why = "it holds no element";
        else
            why = "it holds no array";
    }
    return why;
}

std::string NeededDataDamage(const char *name)
{
    return LoadedDataDamage(*dman().GetDatabase(name), name);
}

std::string UnplayableMissionNotice(const MissionFault &fault)
{
    return "This mission cannot be played: " + fault.file +
           (fault.holds_no_battle ? " holds no battle: " : " cannot be read: ") + fault.why + ".";
}

namespace {

// The names of a list of program files, one a line ("ProgramFileList"); none for no list.
std::vector<std::string> NamesOfList(const char *list)
{
    std::vector<std::string> names;
    for (const char *at = list; at && *at;) {
        const char *end = strchr(at, '\n');
        names.emplace_back(at, end ? end : at + strlen(at));
        at = end ? end + 1 : at + strlen(at);
    }
    return names;
}

}  // namespace

bool ProgramDataAtStakeWhole()
{
    for (const NeededDataFile &data : kNeeded) {
        // The program directory's file (the search paths are not all in place yet); the
        // game reads it again, through them, when it needs it.
        const std::string name = std::string("res://") + data.file;
        const DMDatabase &db = *dman().GetDatabase(name.c_str());
        const std::string why = LoadedDataDamage(db, name.c_str());
        // The reader has logged a damaged file as an error already: counted once.
        const bool told = db.DamageLogged();
        dman().ReleaseDatabase(name.c_str());
        if (why.empty())
            continue;
        CannotStart(name, data.what, why, told);
        return false;
    }
    // The program directory's other files the start and every battle need (scripts,
    // pictures, animations, fonts, sounds, music), by the build's list of them; a
    // mission's own are checked when it is entered.
    const char *list = ov->OV_CallExtension("ProgramFileList", nullptr);
    const bool whole_folder = !list;
    if (!list) {
        // Without the list, the files the program directory holds as a folder, each of a
        // kind the start knows judged by its reader; a file only its size tells cut (an
        // animation, or music cut inside its last frame) is not seen.
        list = ov->OV_CallExtension("ProgramFileList", "*");
        ov->OV_PrintDebugf(1, "The program directory has no list of its files' sizes (res://file-sizes.txt): the start "
                              "%s, and an animation or music file cut short is not seen.\n",
                           list ? "judges every file it holds by its reader" : "cannot list its files and judges its data files only");
        if (!list)
            return true;
    }
    std::vector<std::string> judged = NamesOfList(list);
    const std::set<std::string> listed(judged.begin(), judged.end());
    // A picture, font or sound the list does not name (its line taken out, as a modder may,
    // or a file put in beside the build's) is judged by its reader all the same, so that
    // the start gives the verdict its load would; a script so left out is the modder's
    // own, met by its screen when it is asked for.
    if (!whole_folder)
        for (const std::string &file : NamesOfList(ov->OV_CallExtension("ProgramFileList", "*"))) {
            const ProgramFileKind *kind = KindOf(file.c_str());
            if (kind && kind->end == kEndByStructure && !listed.count(file))
                judged.push_back(file);
        }
    for (const std::string &file : judged) {
        const ProgramFileKind *kind = KindOf(file.c_str());
        if (file.empty() || !kind || IsMissionsOwn(file))
            continue;
        const std::string name = "res://" + file;
        bool said = false;
        const std::string why = ProgramFileDamage(name.c_str(), &said);
        if (!why.empty()) {
            CannotStart(name, kind->what, why, said);
            return false;
        }
    }
    return true;
}
