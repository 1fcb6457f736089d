// The program's data files the game needs (the campaign, the shop, the entities and
// their weapons, the waves' groups and events, the rules, the ranks, the timeline, the
// texts, the achievements, the terrain's assets, the leaderboards and the test player's
// hints): read once before any of the player's files, and when one is missing, does not
// read whole or holds no array the start ends, saying which file and why. A mission's level file is
// held to the same rule when the mission is entered and when its saved battle is resumed.
#ifndef APP_SERVICES_DATA_AT_STAKE_H
#define APP_SERVICES_DATA_AT_STAKE_H

#include <stddef.h>

#include <string>
#include <vector>

class DMDatabase;
class DMNode;

// One needed file: its name in the program directory and what it holds, in words.
struct NeededDataFile {
    const char *file;
    const char *what;
};
// The needed files, in the order they are checked.
const NeededDataFile *NeededDataFiles(size_t *count);

// Why a needed data file (a name as the data registry takes it) cannot be used, in
// words ("it is not there", "it holds no element", "it holds no array", or the damage
// the XML reader found); empty when it reads whole and holds at least one array.
std::string NeededDataDamage(const char *name);
// The same words for a file already loaded into db (read aside, outside the registry).
std::string LoadedDataDamage(const DMDatabase &db, const char *name);


// The endings (lower case; matched in any case) of the program directory's files the
// start judges, each a kind of file a loader of the game reads.
std::vector<std::string> ProgramFileEndings();

// Why a file of the program directory (a static or relative name) cannot be used whole,
// in words: "it is not there", why it cannot be read (of another size than the program
// directory's list gives, no permission...), "it is empty", or where its own structure
// shows it cut or damaged, by the same reading its loader runs (a script that does not
// compile; a PNG without its end chunk, with bytes after it or a wrong checksum; a JPEG
// without its end marker; a font the font reader refuses; a WAV whose chunks do not fill
// it or that holds no 16-bit PCM); empty when it reads whole. With said, whether the
// engine said the failure in the log itself, as the error it is (a file refused for its
// size): whoever tells it goes on without counting it a second time.
std::string ProgramFileDamage(const char *name, bool *said = nullptr);
// ProgramFileDamage's answer for a file the program directory does not hold.
extern const char kProgramFileAbsent[];

// Why a mission cannot be entered: the file at fault and what is wrong with it.
struct MissionFault {
    std::string file;              // the file at fault; empty when there is none
    std::string why;               // what is wrong with it, in words; empty when nothing is
    bool holds_no_battle = false;  // the file is the level, read whole, and holds no battle
    bool empty() const { return why.empty(); }
};

// Why a mission cannot be entered: the damage of the first of its files (its level file,
// then every file the level names and those its data files name in turn: the ground and
// its decals, effect scripts, obstacle outlines and their pictures) that cannot be read;
// then, in the level's name and holds_no_battle set, why the level holds no battle: "it
// holds no waves", "its waves spawn nothing", "it names no starting trooper", or a type
// its starting troopers, its waves or its fixed entities name that the game does not
// have. Empty when every file reads whole and the level holds a battle. The briefing
// picture of the loading screen is not one of them: the battle does without it.
MissionFault MissionFilesDamage(const char *level);

// The fault in the words the log, the test player and the tools say after "is not
// entered: ": "its file 'F' cannot be read: WHY" for a file the game could not read,
// "its level 'F' holds no battle: WHY" for a level read whole that holds none.
std::string MissionFaultWords(const MissionFault &fault);
// What the player is told of a mission that is not entered, or a saved battle not
// resumed, for the fault: "This mission cannot be played: F cannot be read: WHY." or
// "This mission cannot be played: F holds no battle: WHY."
std::string UnplayableMissionNotice(const MissionFault &fault);

// Why a level that reads whole holds no battle, in MissionFilesDamage's words; empty when
// it holds one.
std::string LevelContentDamage(const DMDatabase &level);

// The entity data's node of the type named exactly so (as the battle creates its types
// from it); null when the data holds no such type.
const DMNode *EntityTypeNode(const char *name);

// True when every needed data file reads whole, and then every file the program
// directory's list of sizes names (scripts, pictures, animations, fonts, sounds, music;
// not those of the missions' own folders, missions/ and terrain/). Otherwise the first
// that does not is handed to the engine's "CannotStart" (the start ends there) and the
// answer is false.
bool ProgramDataAtStakeWhole();

#endif
