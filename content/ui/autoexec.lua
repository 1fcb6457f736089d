-- ui/autoexec.lua
--
-- Creates the scripted screens (each a layout and its events file) at start-up, in the
-- templates' state. The third word is the name the player knows the screen by (its
-- title, or the button that opens it), which the game tells when it cannot show it. The
-- screens of the code are made by the game itself.

-- Menus: the play menu, the extras and what they open, the profiles and their popups.
CreateScreen ("PlayMenu", "ui/play-menu.lua", "Play");
CreateScreen ("Extras", "ui/extras.lua", "Extras");
CreateScreen ("Tutorial", "ui/tutorial.lua", "How to play");
CreateScreen ("Options", "ui/options.lua", "Options");
CreateScreen ("Zedivevor", "ui/field-guide.lua", "Field Guide");
CreateScreen ("Credits", "ui/credits.lua", "Credits");
CreateScreen ("Profiles", "ui/profiles.lua", "Profiles");
CreateScreen ("NewProfile", "ui/new-profile.lua", "New profile");
CreateScreen ("DeleteProfile", "ui/delete-profile.lua", "Delete profile");
CreateScreen ("PopupOk", "ui/popup-ok.lua");

-- The battle's pause menu and its two questions.
CreateScreen ("PauseMenu", "ui/pause-menu.lua", "Paused");
CreateScreen ("LevelLeave", "ui/level-leave.lua", "Leave the battle?");
CreateScreen ("LevelRestart", "ui/level-restart.lua", "Restart the mission?");

-- The campaign's story pages. The fourth word names the screen a page's one way on
-- leads to: every route to the page is judged with it (the opening page with the loader
-- and the battle behind it), so the page is never shown when its way on cannot be.
CreateScreen ("Chapter_1_Begin", "ui/chapter-1-begin.lua", "Chapter 1: The Red Flats", "LoaderTransition");
CreateScreen ("Chapter_1_Completed", "ui/chapter-completed.lua", "Chapter 1 complete");
CreateScreen ("Chapter_2_Completed", "ui/chapter-completed.lua", "Chapter 2 complete");
CreateScreen ("Chapter_3_Completed", "ui/chapter-3-completed.lua", "The Foundry Falls Silent");

-- Achievements: the medal patch and the popup after a battle.
CreateScreen ("Achievements", "ui/achievements.lua", "Medals");
CreateScreen ("AchievementUnlocked", "ui/achievement-unlocked.lua", "Medal won");

-- Asked before the game closes.
CreateScreen ("ExitConfirmation", "ui/exit-confirmation.lua", "Quit the game?");

-- The developer menu (its tool screens exist only in developer mode).
CreateScreen ("DevMenu", "ui/dev-menu.lua", "Developer");
