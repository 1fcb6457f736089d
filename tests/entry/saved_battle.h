// A saved battle laid in a player's folder for the program checks of the resume road.
#ifndef TESTS_ENTRY_SAVED_BATTLE_H
#define TESTS_ENTRY_SAVED_BATTLE_H

#include "game/savegame-format.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace savedbattle {

// A saved battle of the third mission at its first wave, as the game writes it between
// waves: the main menu offers it under Continue.
inline void LaySavedBattle(const std::filesystem::path &player)
{
    auto saved = std::make_unique<SavedGame>();
    saved->parms.game_mode = GAME_MODE_LEVEL;
    snprintf(saved->parms.chapter_id, sizeof saved->parms.chapter_id, "CHAPTER1");
    snprintf(saved->parms.mission_id, sizeof saved->parms.mission_id, "MISSION1_3");
    snprintf(saved->parms.level_file, sizeof saved->parms.level_file, "missions/1_3.xml");
    saved->wave_number = 1;
    saved->saving_allowed = 1;
    saved->bunker_hit_points = 100;
    std::vector<uint8_t> bytes(SAVEGAME_MAX_SIZE);
    bytes.resize(SaveGameToBytes(*saved, bytes.data()));
    std::filesystem::create_directories(player / "user");
    std::ofstream(player / "user/save-15.dat", std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

}  // namespace savedbattle

#endif
