#include "app/services/data-at-stake.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "orvex.h"
#include "ovrecords.h"

#include <lua.hpp>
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

// A program file's kind by its name's ending: what it is called in words, how its own
// structure tells where it ends (null: only its listed size does), and whether its listed
// size is all there is to judge (the open refuses another size), so that a file at that
// size need not be read; a script is compiled too, and pictures and sounds are judged by
// their structure alone (a replacement of another size is used when it reads whole).
struct ProgramFileKind {
    const char *ending;
    const char *what;
    std::string (*end_damage)(const unsigned char *data, size_t size);
    bool by_listed_size;
};

uint32_t Little32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint32_t Big32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// A PNG is its signature and chunks, each length, type, data and check, the last one
// IEND, and nothing after it.
std::string PngEndDamage(const unsigned char *data, size_t size)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || memcmp(data, kSignature, 8) != 0)
        return "it is not a PNG picture";
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = Big32(data + at);
        if (length > size - at - 12)
            return "its PNG chunk at byte " + std::to_string(at) + " runs past its end";
        const bool last = memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (last)
            return at == size ? "" : "it goes on after its PNG end chunk";
    }
    return "its PNG data ends before its end chunk";
}

// A JPEG starts with its start-of-image marker and ends with its end-of-image marker.
std::string JpegEndDamage(const unsigned char *data, size_t size)
{
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return "it is not a JPEG picture";
    if (data[size - 2] != 0xff || data[size - 1] != 0xd9)
        return "its JPEG data ends before its end marker";
    return "";
}

// A WAV is a RIFF whose size is the rest of the file, holding chunks that fill it.
std::string WavEndDamage(const unsigned char *data, size_t size)
{
    if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return "it is not a WAV sound";
    if (Little32(data + 4) != size - 8)
        return "its RIFF size is " + std::to_string(Little32(data + 4)) + " bytes, not the " + std::to_string(size - 8) +
               " it holds";
    // Each chunk: its type, its length, its data and a pad byte after an odd length
    // (which the last chunk may leave out).
    for (size_t at = 12; at < size;) {
        if (size - at < 8)
            return "it ends inside a WAV chunk's header";
        const uint32_t length = Little32(data + at + 4);
        if (length > size - at - 8)
            return "its WAV chunk at byte " + std::to_string(at) + " runs past its end";
        at += 8 + (size_t)length;
        if ((length & 1) && at < size)
            at++;
    }
    return "";
}

// Why a script does not compile whole, from the compiler's own words; a fresh state so
// that nothing of the game's is touched (no object with a destructor lives here).
std::string LuaEndDamage(const unsigned char *data, size_t size)
{
    char why[400] = "";
    lua_State *L = luaL_newstate();
    if (!L)
        return "there is no memory to compile it";
    if (luaL_loadbuffer(L, (const char *)data, size, "script") != 0) {
        const char *message = lua_tostring(L, -1);
        snprintf(why, sizeof why, "it does not compile: %s", message ? message : "unknown error");
    }
    lua_close(L);
    return why;
}

const ProgramFileKind kProgramFileKinds[] = {
    {".lua", "script", LuaEndDamage, false},
    {".png", "picture", PngEndDamage, false},
    {".jpg", "picture", JpegEndDamage, false},
    {".jpeg", "picture", JpegEndDamage, false},
    {".tga", "picture", nullptr, true},
    {".bms", "animation", nullptr, true},
    {".mft", "font", nullptr, true},
    {".wav", "sound", WavEndDamage, false},
    {".mp3", "music", nullptr, true},
};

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

// Hands the file, what it is and why to the engine's "CannotStart".
void CannotStart(const std::string &name, const char *what, const std::string &why)
{
    const std::string request = name + "\t" + what + "\t" + why;
    ov->OV_CallExtension("CannotStart", request.c_str());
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

std::string ProgramFileDamage(const char *name)
{
    const ProgramFileKind *kind = KindOf(name);
    if (kind && kind->by_listed_size && AtItsListedSize(name))
        return "";
    long size = 0;
    bool unreadable = false;
    FileFailure failure;
    char *data = ReadWholeFile(name, &size, &unreadable, &failure);
    if (!data)
        return unreadable ? failure.Reason() : "it is not there";
    std::string why;
    if (size == 0)
        why = "it is empty";
    else if (kind && kind->end_damage)
        why = kind->end_damage((const unsigned char *)data, (size_t)size);
    free(data);
    return why;
}

std::string MissionFilesDamage(const char *level, std::string *file)
{
    std::set<std::string> seen;
    return NamedFilesDamage(level, &seen, file);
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

std::string UnplayableMissionNotice(const char *level, const std::string &why)
{
    return std::string("This mission cannot be played: ") + level + " cannot be read: " + why + ".";
}

bool ProgramDataAtStakeWhole()
{
    for (const NeededDataFile &data : kNeeded) {
        // The program directory's file (the search paths are not all in place yet); the
        // game reads it again, through them, when it needs it.
        const std::string name = std::string("res://") + data.file;
        const std::string why = NeededDataDamage(name.c_str());
        dman().ReleaseDatabase(name.c_str());
        if (why.empty())
            continue;
        CannotStart(name, data.what, why);
        return false;
    }
    // The program directory's other files the start and every battle need (scripts,
    // pictures, animations, fonts, sounds, music), by the build's list of them; a
    // mission's own are checked when it is entered.
    const char *list = ov->OV_CallExtension("ProgramFileList", nullptr);
    if (!list) {
        ov->OV_PrintDebugf(1, "The program directory has no list of its files' sizes: a file cut short is told only "
                              "where its own structure shows it.\n");
        return true;
    }
    const std::string names = list;
    for (size_t at = 0, end; at < names.size(); at = end + 1) {
        end = names.find('\n', at);
        if (end == std::string::npos)
            end = names.size();
        const std::string file = names.substr(at, end - at);
        const ProgramFileKind *kind = KindOf(file.c_str());
        if (!kind || IsMissionsOwn(file))
            continue;
        const std::string name = "res://" + file;
        const std::string why = ProgramFileDamage(name.c_str());
        if (!why.empty()) {
            CannotStart(name, kind->what, why);
            return false;
        }
    }
    return true;
}
