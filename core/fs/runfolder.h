// Where the program finds its program directory (res://) and keeps the player's files
// (user://) when it is started from any folder.
//
// A run folder is what the scripts lay out (scripts/lib/run-folder.sh,
// orvex_lay_out_run_folder): app/native a link to the program directory, beside data/,
// the player's files. Started there, the program uses "./app/native" and "./data" as it
// always did. An app/native that is not a link (the build folder's own program
// directory, a copy) makes no run folder. Started anywhere else (the build folder, a
// file manager, the source tree), it takes the program directory
// the build put beside its executable and the player's files of the run folder
// scripts/run.sh uses, <data home>/orvex-game/data, where <data home> is XDG_DATA_HOME
// when that is an absolute folder, else $HOME/.local/share (scripts/lib/run-folder.sh
// is the same rule for the scripts). Nothing is made in a working folder that is not a
// run folder.
#ifndef OV_FS_RUNFOLDER_H
#define OV_FS_RUNFOLDER_H

#include <string>

// The name of the run folder scripts/run.sh keeps under the data home.
extern const char kOVRunFolderName[];
// The longest root a path kind can take: its base directory adds "/developer/program"
// (two names of at most 31 characters) and must stay within 259 characters.
const size_t kOVMaxRootLength = 195;

// What the choice is made from (gathered from the process by OVFS_LocateRunFolders;
// tests give their own).
struct ovRunFolderInputs {
    std::string working;         // the working folder, absolute (for messages)
    std::string executable;      // the program's own file, absolute; empty when unknown
    std::string executable_why;  // why it is unknown
    std::string beside;          // the program directory relative to the executable's folder
    bool has_data_home = false;  // XDG_DATA_HOME is set
    std::string data_home;       // its value
    bool has_home = false;       // HOME is set
    std::string home;            // its value
    std::string source_tree;     // the source tree the program was built from; may be empty
};

// The roots chosen, or why there are none.
struct ovRunFolderChoice {
    bool found = false;
    bool run_folder = false;  // the working folder is a run folder
    std::string res_root;     // the program directory
    std::string user_root;    // the player's files, before "/developer/program"
    std::string message;      // when not found: what was looked for, where, and what to do
};

// Decides the roots for the inputs, looking at the file system (nothing is opened or
// made; stat only). Relative names are taken from the working folder of the process.
ovRunFolderChoice OVFS_ChooseRunFolders(const ovRunFolderInputs &in);

// The inputs of this process: its working folder, /proc/self/exe, the environment.
// beside and source_tree as the build gives them.
ovRunFolderInputs OVFS_ProcessRunFolderInputs(const char *beside, const char *source_tree);

// Chooses the roots of this process and, when found, makes every later
// OVI_InitFileSystem use them. Main thread, before pre-initialisation. False, with the
// message in *message, when no program directory or player's folder can be had.
bool OVFS_LocateRunFolders(const char *beside, const char *source_tree, std::string *message);

// The message of a run that cannot start: "Orvex cannot start: " and why (a sentence
// ending in a line feed).
std::string OVFS_CannotStartText(const std::string &why);
// The same for a run under way that cannot go on: "Orvex cannot go on: " and why.
std::string OVFS_CannotGoOnText(const std::string &why);

// Sets the roots OVFS_ResolvePaths writes (res:// and user://); null for either gives
// back the run folder's own ("./app/native", "./data").
void OVFS_SetRoots(const char *res_root, const char *user_root);

#endif
