// The program's folders when it is started from any folder: the working folder when it
// is a run folder, else the program directory beside the executable and the player's
// files in the run folder of scripts/run.sh (see runfolder.h).
#include "core/fs/runfolder.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

const char kOVRunFolderName[] = "orvex-game";

namespace {

namespace fs = std::filesystem;

const char kHeading[] = "Orvex cannot start: ";
const char kGoOnHeading[] = "Orvex cannot go on: ";
const char kLookedFor[] = "it found no program directory (a folder app/native holding prog.xml).\n";

// What stands at a path, as words of a message.
const char *KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISREG(mode))
        return "a file";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a link";
    return "something other than a file";
}

// Why dir is not a program directory; empty when it is one (a folder whose prog.xml is
// a file that can be read).
std::string ProgramDirProblem(const std::string &dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return dir + " (" + strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode))
        return dir + " is " + KindOf(st.st_mode) + ", not a folder";
    const std::string prog = dir + "/prog.xml";
    if (stat(prog.c_str(), &st) != 0)
        return prog + " (" + strerror(errno) + ")";
    if (!S_ISREG(st.st_mode))
        return prog + " is " + KindOf(st.st_mode) + ", not a file";
    if (access(prog.c_str(), R_OK) != 0)
        return prog + " cannot be read (" + strerror(errno) + ")";
    return "";
}

// The command that runs the game, with the source tree when it is still there.
std::string HowToRun(const std::string &source_tree)
{
    struct stat st;
    if (!source_tree.empty() && stat((source_tree + "/scripts/run.sh").c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return "To run the game, go to its source tree, " + source_tree + ", and run: bash scripts/run.sh\n";
    return "To run the game, run from its source tree: bash scripts/run.sh\n";
}

// The path without "." and ".." segments and without a final '/'.
std::string Normal(const fs::path &path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The data home of the XDG rule (an absolute XDG_DATA_HOME, else $HOME/.local/share);
// empty when neither gives an absolute folder.
std::string DataHome(const ovRunFolderInputs &in)
{
    if (in.has_data_home && !in.data_home.empty() && in.data_home[0] == '/')
        return in.data_home;
    if (in.has_home && !in.home.empty() && in.home[0] == '/')
        return Normal(fs::path(in.home) / ".local/share");
    return "";
}

ovRunFolderChoice Refused(const std::string &message)
{
    ovRunFolderChoice choice;
    choice.message = OVFS_CannotStartText(message);
    return choice;
}

}  // namespace

std::string OVFS_CannotStartText(const std::string &why)
{
    return kHeading + why;
}

std::string OVFS_CannotGoOnText(const std::string &why)
{
    return kGoOnHeading + why;
}

ovRunFolderChoice OVFS_ChooseRunFolders(const ovRunFolderInputs &in)
{
    struct stat st;
    // A run folder is laid out by the scripts (scripts/lib/run-folder.sh): app/native a
    // link to a program directory. The build folder's own app/native is the program
    // directory itself, a folder, so the build folder is no run folder. A run folder's
    // player's files are its own, so a broken link is said rather than passed over.
    const bool has_native = lstat("app/native", &st) == 0;
    if (has_native && S_ISLNK(st.st_mode)) {
        const std::string problem = ProgramDirProblem("./app/native");
        struct stat prog;
        // A prog.xml of any kind keeps today's run: the settings reader says what is
        // wrong with it.
        if (problem.empty() || stat("app/native/prog.xml", &prog) == 0) {
            ovRunFolderChoice choice;
            choice.found = choice.run_folder = true;
            choice.res_root = "./app/native";
            choice.user_root = "./data";
            return choice;
        }
        return Refused(std::string(kLookedFor) + "It looked in the working folder, " + in.working +
                       ", a run folder since its app/native is a link: " + problem + ".\n" + HowToRun(in.source_tree));
    }

    std::string res_root_text;
    std::string problem;
    if (in.executable.empty()) {
        problem = "the program's own file is not known (" + in.executable_why + ")";
    } else {
        res_root_text = Normal(fs::path(in.executable).parent_path() / in.beside);
        problem = ProgramDirProblem(res_root_text);
    }
    if (!problem.empty())
        return Refused(std::string(kLookedFor) + "It looked beside the program (" +
                       (in.executable.empty() ? std::string("unknown") : in.executable) + "): " + problem +
                       ".\nThe working folder, " + in.working + ", is not a run folder: " +
                       (has_native ? "its app/native is not a link" : "it holds no app/native") + ".\n" +
                       HowToRun(in.source_tree));

    const std::string home = DataHome(in);
    if (home.empty())
        return Refused("it has no place for the player's files: neither XDG_DATA_HOME nor HOME names an absolute "
                       "folder.\n");
    const std::string user_root_text = Normal(fs::path(home) / kOVRunFolderName / "data");
    for (const std::string *root : {static_cast<const std::string *>(&res_root_text), static_cast<const std::string *>(&user_root_text)})
        if (root->size() > kOVMaxRootLength)
            return Refused("the folder " + *root + " is longer than the " + std::to_string(kOVMaxRootLength) +
                           " characters the program's paths can hold.\n");

    ovRunFolderChoice choice;
    choice.found = true;
    choice.res_root = res_root_text;
    choice.user_root = user_root_text;
    return choice;
}

ovRunFolderInputs OVFS_ProcessRunFolderInputs(const char *beside, const char *source_tree)
{
    ovRunFolderInputs in;
    std::error_code error;
    in.working = fs::current_path(error).string();
    if (error)
        in.working = ". (" + error.message() + ")";
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        in.executable_why = "/proc/self/exe: " + error.message();
    else
        in.executable = exe.string();
    in.beside = beside ? beside : "";
    const char *data_home = getenv("XDG_DATA_HOME");
    in.has_data_home = data_home != nullptr;
    in.data_home = data_home ? data_home : "";
    const char *home = getenv("HOME");
    in.has_home = home != nullptr;
    in.home = home ? home : "";
    in.source_tree = source_tree ? source_tree : "";
    return in;
}

bool OVFS_LocateRunFolders(const char *beside, const char *source_tree, std::string *message)
{
    const ovRunFolderChoice choice = OVFS_ChooseRunFolders(OVFS_ProcessRunFolderInputs(beside, source_tree));
    if (!choice.found) {
        if (message)
            *message = choice.message;
        return false;
    }
    OVFS_SetRoots(choice.res_root.c_str(), choice.user_root.c_str());
    return true;
}
