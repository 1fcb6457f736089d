// The one resolver of native paths (see fs.h, ovPlace). A path in the player's folder is
// reached from one handle on the root of the player's data (the run folder's "data"),
// opened once for the run (OVFS_HoldPlayerRoot) as the system finds it: links the player
// made before the start, at the run folder, at data/ or at the folders on the game's own
// way beneath it (the developer's and program's folders, the logs' folder, the folders
// the registry of player files holds), are followed then and their folders held for the
// run by their names; nothing else the player keeps beneath the root is looked into. The
// registry comes after the start: it holds a link only where the start saw that link.
// Every later path is walked one part at a time with openat and O_NOFOLLOW from those
// handles: a folder that is a link the start did not hold, one swapped in while the
// program works, ends the walk and is said as a link in the way. The caller then acts
// with the *at call on the handle of the folder that holds the name, so the folder that
// was checked is the folder acted on, whatever another process renames meanwhile. The
// root and the held folders are never looked up by their paths again: a swap later in
// the run changes nothing the program reaches.
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The anchor a native path is resolved from: the root of the player's data when the
// path lies beneath it, else the base of user:// when it lies beneath that; empty for
// any other path (acted on as named).
std::string AnchorOf(const char *native)
{
    const char *roots[] = {OVI_GetPathRoot(OV_PATH_USER), OVI_GetPathBase(OV_PATH_USER)};
    for (const char *root : roots) {
        const size_t length = root ? strlen(root) : 0;
        if (length && strncmp(native, root, length) == 0 && native[length] == '/')
            return std::string(root, length);
    }
    return "";
}

// The parts of the path after the anchor; "." and empty parts are dropped. False for a
// ".." part: nothing is resolved that could climb out.
bool PartsOf(const char *rest, std::vector<std::string> *parts)
{
    for (const char *p = rest; *p;) {
        const char *end = strchr(p, '/');
        std::string part = end ? std::string(p, (size_t)(end - p)) : std::string(p);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts->push_back(part);
        if (!end)
            break;
        p = end + 1;
    }
    return true;
}

int StepInto(int folder, const std::string &part, bool make, bool *made, int *kind);
bool FolderIsSearchable(int folder);

// Opens the folder at an absolute or working-folder-relative path as the system finds
// it, links followed: the folders above the run folder are the system's. Missing folders
// are made when asked; when one cannot be made, errno is the system's refusal of it (not
// the open's "No such file or directory" that follows) and *refused names it.
int OpenSystemFolder(const std::string &path, bool make, std::string *refused = nullptr)
{
    const std::string at = path.empty() ? std::string(".") : path;
    int fd = open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        const std::string way = at + "/";
        int first = 0;
        std::string where;
        for (size_t slash = way.find('/', 1); slash != std::string::npos; slash = way.find('/', slash + 1)) {
            const std::string folder = way.substr(0, slash);
            if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST && !first) {
                first = errno;
                where = folder;
            }
        }
        fd = open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && first) {
            if (refused)
                *refused = where;
            errno = first;
        }
    }
    return fd;
}

// Opens a root of the player's data a part at a time: the run folder (the working
// folder for a relative root, else the folder named before the last part) and its data
// folder are stepped into without following a link, the folders above are the system's.
// Missing folders are made when asked. -1 with errno set.
int WalkToRoot(const std::string &root, bool make)
{
    std::vector<std::string> parts;
    const bool absolute = !root.empty() && root[0] == '/';
    if (!PartsOf(root.c_str() + (absolute ? 1 : 0), &parts) || (!absolute && parts.empty())) {
        errno = EINVAL;
        return -1;
    }
    // A relative root starts at the working folder, the run folder the program was
    // started in (held by the process, whatever its path now leads to); an absolute one
    // steps through its last two parts, the run folder and its data.
    const size_t own = absolute ? (parts.size() < 2 ? parts.size() : 2) : parts.size();
    std::string system = absolute ? "" : ".";
    for (size_t i = 0; absolute && i + own < parts.size(); i++)
        system += "/" + parts[i];
    if (absolute && system.empty())
        system = "/";
    int fd = OpenSystemFolder(system, make);
    for (size_t i = parts.size() - own; fd >= 0 && i < parts.size(); i++) {
        bool made = false;
        int kind = OVFS_KIND_NOTHING;
        const int next = StepInto(fd, parts[i], make, &made, &kind);
        const int error = errno;
        close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

// The root held for the run: its text, and its handle or why it could not be opened;
// the folders beneath it that were links at the start, by their path beneath the root
// ("Talvik/Game/profiles"), each the handle of the folder the link led to then.
// What the start saw in one folder of the player's: its folders and links by name, a
// link with where it leads.
struct SeenEntry {
    bool link = false;
    std::string target;
};
using SeenFolders = std::map<std::string, std::map<std::string, SeenEntry>>;

struct HeldRoot {
    std::mutex lock;
    std::string root;  // empty: none held (each resolve walks to the root itself)
    int fd = -1;
    int error = 0;     // why the root did not open at the start, when fd is -1
    std::string problem;  // the same in words, naming what stands at the root
    std::map<std::string, int> linked;
    // The folders beneath the player's folder as the start found them, by their path
    // beneath the root (SeeAtStart): the registry, which comes later, holds only the
    // links that stood there then.
    SeenFolders seen_at_start;
};

// The player's links the start holds are those on the game's own way only: the
// developer's and the program's folders beneath the root, the run logs' folder, and the
// folders the application's registry of player files names beneath the program's folder
// (a tree of the registry's "**" pattern through at most kRegistryDepth folders). Nothing
// else the player keeps beside them is looked into. At most kHeldLinksMost links are held,
// so that the descriptors the run keeps stay few whatever the player's folder holds; a
// link beyond is refused as any link is.
const int kRegistryDepth = 8;
const int kRegistryFolders = 1024;
const size_t kHeldLinksMost = 64;

// The bounds of the look and of the links held, each said once a start when it is
// reached (what lies past it holds no link the run takes).
enum Bound { kBoundDepth, kBoundFolders, kBoundLinks, kBoundCount };
std::mutex s_said_lock;
bool s_said[kBoundCount];

void ForgetBoundsSaid()
{
    std::lock_guard<std::mutex> guard(s_said_lock);
    for (bool &said : s_said)
        said = false;
}

// The name of a place beneath the root (at, "Talvik/Game/profiles") as the player's
// folder names it ("user://profiles"), or its native path when it lies above.
std::string ShownBeneathRoot(const std::string &at)
{
    const char *root = OVI_GetPathRoot(OV_PATH_USER), *base = OVI_GetPathBase(OV_PATH_USER);
    const size_t length = root ? strlen(root) : 0;
    const std::string beneath = length && base && strncmp(base, root, length) == 0 && base[length] == '/'
                                    ? std::string(base + length + 1)
                                    : std::string();
    if (!beneath.empty() && at.compare(0, beneath.size(), beneath) == 0 &&
        (at.size() == beneath.size() || at[beneath.size()] == '/'))
        return "user://" + (at.size() > beneath.size() ? at.substr(beneath.size() + 1) : std::string());
    return std::string(root ? root : "") + "/" + at;
}

// Says the bound reached at the place (at beneath the root), once a start.
void SayBoundReached(Bound bound, const std::string &at)
{
    {
        std::lock_guard<std::mutex> guard(s_said_lock);
        if (s_said[bound])
            return;
        s_said[bound] = true;
    }
    const std::string where = ShownBeneathRoot(at);
    switch (bound) {
    case kBoundDepth:
        OV_PrintDebugf(OV_WARNING, "The player's folder is looked into %d folders deep at most: no link of the "
                                   "player's in '%s' or below it is taken this run.\n",
                       kRegistryDepth, where.c_str());
        break;
    case kBoundFolders:
        OV_PrintDebugf(OV_WARNING, "The player's folder is looked into %d folders at most: no link of the player's "
                                   "in '%s' or in a folder not looked into is taken this run.\n",
                       kRegistryFolders, where.c_str());
        break;
    default:
        OV_PrintDebugf(OV_WARNING, "At most %d of the player's links are held in a run: the link '%s' and any "
                                   "further one are refused.\n",
                       (int)kHeldLinksMost, where.c_str());
        break;
    }
}

// A listing of the folder's names, on a handle of its own; null when it cannot be read.
DIR *OpenListing(int folder)
{
    const int list = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    DIR *dir = list >= 0 ? fdopendir(list) : nullptr;
    if (!dir && list >= 0)
        close(list);
    return dir;
}

// Where the link at the part of the folder leads; false when it is no link or unread.
bool ReadLinkAt(int folder, const char *part, std::string *target)
{
    char text[4096];
    const ssize_t n = readlinkat(folder, part, text, sizeof text);
    if (n < 0 || (size_t)n >= sizeof text)
        return false;
    target->assign(text, (size_t)n);
    return true;
}

// The start's look at the player's folder, before the registry is known: each folder
// (never a link: nothing is followed) is listed with its folders and links, at most
// kRegistryDepth deep and kRegistryFolders in all. Nothing is held: only the names and
// where the links lead are kept.
void SeeAtStart(int folder, const std::string &at, int depth, int *folders, SeenFolders *seen)
{
    if (depth >= kRegistryDepth || *folders <= 0) {
        SayBoundReached(depth >= kRegistryDepth ? kBoundDepth : kBoundFolders, at);
        return;
    }
    DIR *dir = OpenListing(folder);
    if (!dir)
        return;
    (*folders)--;
    std::map<std::string, SeenEntry> &entries = (*seen)[at];
    std::vector<std::string> inside;
    while (const struct dirent *e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        unsigned char type = e->d_type;
        struct stat st;
        if (type == DT_UNKNOWN && fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        if (type == DT_DIR) {
            entries[e->d_name] = SeenEntry{};
            inside.push_back(e->d_name);
        } else if (type == DT_LNK) {
            std::string target;
            if (ReadLinkAt(dirfd(dir), e->d_name, &target))
                entries[e->d_name] = SeenEntry{true, target};
        }
    }
    closedir(dir);
    // In the order of their names: which folders the bound leaves out does not follow
    // the order the system lists them in.
    std::sort(inside.begin(), inside.end());
    for (const std::string &part : inside) {
        const int next = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            continue;
        SeeAtStart(next, at + "/" + part, depth + 1, folders, seen);
        close(next);
    }
}

// True when the link at the part of the folder (at beneath the root) is one the start
// saw there, leading where it led then. A link put in where a folder or nothing stood,
// or re-pointed, is not; nor is one in a folder the start did not list (made since,
// behind a link of the player's, past the start's bounds): the start never saw it.
bool LinkSeenAtStart(const SeenFolders &seen, int folder, const std::string &at, const std::string &part)
{
    const auto listed = seen.find(at);
    if (listed == seen.end())
        return false;
    const auto entry = listed->second.find(part);
    if (entry == listed->second.end() || !entry->second.link)
        return false;
    std::string target;
    return ReadLinkAt(folder, part.c_str(), &target) && target == entry->second.target;
}

// Holds the part beneath the folder (the path beneath the root: at, the folder's own:
// holder) when it is a link to a folder; returns a handle on the folder the part is (the
// held link's own when held), or -1 when it is no folder or link to one. *owned says
// whether the caller closes it. After the start (at_start given), a link is held only
// when the start saw it there: what is looked at once is what is judged and opened.
int HoldPart(int folder, const std::string &part, const std::string &holder, const std::string &at,
             std::map<std::string, int> *linked, bool *owned, const SeenFolders *at_start)
{
    *owned = false;
    const auto found = linked->find(at);
    if (found != linked->end())
        return found->second;
    struct stat st;
    if (fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    const bool link = S_ISLNK(st.st_mode);
    if (!link && !S_ISDIR(st.st_mode))
        return -1;
    if (link && at_start && !LinkSeenAtStart(*at_start, folder, holder, part))
        return -1;
    if (link && linked->size() >= kHeldLinksMost) {
        SayBoundReached(kBoundLinks, at);
        return -1;
    }
    const int next = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    if (next < 0)
        return -1;  // a link to no folder stays a link in the way
    struct stat opened;
    if (!link && (fstat(next, &opened) != 0 || !S_ISDIR(opened.st_mode) || opened.st_ino != st.st_ino ||
                  opened.st_dev != st.st_dev)) {
        close(next);  // swapped between the look and the open: what was judged is gone
        return -1;
    }
    if (link)
        (*linked)[at] = next;
    else
        *owned = true;
    return next;
}

// What stands at the part of the folder (at beneath the root) noted as the start saw
// it: a folder, a link and where it leads, or neither.
void NoteAtStart(int folder, const std::string &at, const std::string &part, SeenFolders *seen)
{
    std::map<std::string, SeenEntry> &entries = (*seen)[at];
    struct stat st;
    if (fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        entries[part] = SeenEntry{};
    } else if (S_ISLNK(st.st_mode)) {
        std::string target;
        if (ReadLinkAt(folder, part.c_str(), &target))
            entries[part] = SeenEntry{true, target};
    }
}

// Holds the links on the way of the parts beneath the root; a handle of its own on the
// folder they end at, or -1 when the way does not lead to a folder. At the start, what
// stands on the way is noted (noting); later, a link the start did not see on it is
// refused as any link in the way (at_start).
int HoldWay(int root, const std::vector<std::string> &parts, std::map<std::string, int> *linked,
            SeenFolders *noting = nullptr, const SeenFolders *at_start = nullptr)
{
    int fd = fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::string at;
    for (size_t i = 0; fd >= 0 && i < parts.size(); i++) {
        if (noting)
            NoteAtStart(fd, at, parts[i], noting);
        const std::string holder = at;
        at += (at.empty() ? "" : "/") + parts[i];
        bool owned = false;
        const int next = HoldPart(fd, parts[i], holder, at, linked, &owned, at_start);
        close(fd);
        fd = next < 0 ? -1 : owned ? next : fcntl(next, F_DUPFD_CLOEXEC, 0);
    }
    return fd;
}

// The parts of the user:// base beneath the root ("Talvik", "Game"); false when the base
// does not lie beneath the root.
bool BaseParts(std::vector<std::string> *parts)
{
    const char *root = OVI_GetPathRoot(OV_PATH_USER), *base = OVI_GetPathBase(OV_PATH_USER);
    const size_t length = root ? strlen(root) : 0;
    if (!length || !base || strncmp(base, root, length) != 0 || (base[length] != '/' && base[length] != '\0'))
        return false;
    return PartsOf(base + length, parts);
}

// The registry's walk: the folder (at beneath the root, name its "user://" name with a
// final '/') is listed, and each of its folders the registry holds is held when a link
// the start saw there, and walked on. Each folder is listed once, so a link back above
// ends there.
struct RegistryWalk {
    ov_player_path_check_fn check;
    std::set<std::pair<dev_t, ino_t>> seen;
    int folders = kRegistryFolders;
    std::map<std::string, int> *linked;
    const SeenFolders *at_start;
};

void HoldRegistryFolders(RegistryWalk *walk, int folder, const std::string &at, const std::string &name, int depth)
{
    struct stat st;
    // The start's look had the same bounds: only a folder it listed can hold a link
    // the walk takes, so only such a folder left out is said.
    if (depth >= kRegistryDepth || walk->folders <= 0) {
        if (walk->folders <= 0 && walk->at_start->count(at))
            SayBoundReached(kBoundFolders, at);
        return;
    }
    if (fstat(folder, &st) != 0 || !walk->seen.insert({st.st_dev, st.st_ino}).second)
        return;
    walk->folders--;
    DIR *dir = OpenListing(folder);
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const struct dirent *e = readdir(dir)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 &&
            (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
            walk->check((name + e->d_name + "/").c_str()))
            names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string &part : names) {
        bool owned = false;
        const std::string path = at.empty() ? part : at + "/" + part;
        const int next = HoldPart(folder, part, at, path, walk->linked, &owned, walk->at_start);
        if (next < 0)
            continue;
        HoldRegistryFolders(walk, next, path, name + part + "/", depth + 1);
        if (owned)
            close(next);
    }
}

// What stands at the root that did not open, in words: "'./data' is a link to '/x',
// which cannot be opened (No such file or directory)", "'./data' is a file, not a
// folder", "'./data' cannot be opened (Permission denied)", "'/h/game/data' cannot be
// made: its folder '/h/game' cannot be made (Permission denied)".
// What stands at one folder of the root's way that is not a folder, in words: "is a
// file, not a folder", "is a link to '/x', which cannot be opened (No such file or
// directory)"; "" when it is a folder (or a link to one), or nothing.
std::string NotAFolder(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        const std::string to = n > 0 ? std::string(target, (size_t)n) : std::string("?");
        struct stat led;
        if (stat(path.c_str(), &led) != 0)
            return "is a link to '" + to + "', which cannot be opened (" + strerror(errno) + ")";
        if (!S_ISDIR(led.st_mode))
            return "is a link to '" + to + "', which is " + OVFS_KindWords(OVFS_KindOfMode(led.st_mode)) +
                   ", not a folder";
        return "";
    }
    if (!S_ISDIR(st.st_mode))
        return std::string("is ") + OVFS_KindWords(OVFS_KindOfMode(st.st_mode)) + ", not a folder";
    return "";
}

std::string RootProblem(const std::string &root, int error, const std::string &refused)
{
    const std::string named = "'" + root + "'";
    // The root itself a link, or something other than a folder.
    const std::string itself = NotAFolder(root);
    if (!itself.empty())
        return named + " " + itself;
    // The first folder of its way that is not one, or that the system refused to make.
    const std::string way = root + "/";
    for (size_t slash = way.find('/', 1); slash != std::string::npos && slash + 1 < way.size();
         slash = way.find('/', slash + 1)) {
        const std::string folder = way.substr(0, slash);
        const std::string what = NotAFolder(folder);
        if (!what.empty())
            return named + " cannot be made: '" + folder + "' " + what;
        if (folder == refused)
            return named + " cannot be made: '" + folder + "' cannot be made (" + strerror(error) + ")";
    }
    if (refused == root)
        return named + " cannot be made (" + strerror(error) + ")";
    return named + " cannot be opened (" + strerror(error) + ")";
}

HeldRoot &Held()
{
    static HeldRoot *held = new HeldRoot();  // lives past every static destructor
    return *held;
}

// A handle of its own on the anchor: the held root's when it is the anchor (*is_held
// then says so), else one walked to now. -1 with errno set.
int OpenAnchor(const std::string &anchor, bool make, bool *is_held, bool *no_root)
{
    *is_held = false;
    *no_root = false;
    {
        HeldRoot &held = Held();
        std::lock_guard<std::mutex> guard(held.lock);
        if (!held.root.empty() && held.root == anchor) {
            if (held.fd < 0) {
                *no_root = true;
                errno = held.error;
                return -1;
            }
            *is_held = true;
            return fcntl(held.fd, F_DUPFD_CLOEXEC, 0);
        }
    }
    return WalkToRoot(anchor, make);
}

// A handle of its own on the folder the start held at the path beneath the root (a link
// of the player's), or -1 when none is held there.
int OpenHeldLink(const std::string &path)
{
    HeldRoot &held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    const auto found = held.linked.find(path);
    return found == held.linked.end() ? -1 : fcntl(found->second, F_DUPFD_CLOEXEC, 0);
}

// Steps from the folder into its part, never through a link; makes the part when asked
// and missing (*made then says so). -1 with errno set; for something in the way that is
// not a folder, *kind says what it is.
int StepInto(int folder, const std::string &part, bool make, bool *made, int *kind)
{
    *kind = OVFS_KIND_NOTHING;
    for (int attempt = 0; attempt < 2; attempt++) {
        int fd = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
                return fd;
            close(fd);
            errno = ENOTDIR;
        }
        const int error = errno;
        if (error == ENOENT && make && attempt == 0) {
            if (mkdirat(folder, part.c_str(), 0777) == 0)
                *made = true;
            else if (errno != EEXIST)
                return -1;
            continue;
        }
        struct stat st;
        if (fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            *kind = OVFS_KindOfMode(st.st_mode);
        if ((error == ENOTDIR || error == ELOOP) && *kind == OVFS_KIND_FOLDER) {
            // A folder where the open found something else: the name was swapped between
            // the two looks. Stepped into again; swapped again, what stood in the way
            // at the open is told as something other than a folder, never as nothing
            // there (a missing name is free to take, and a file of the player's may
            // stand at it) nor as the folder the second look saw.
            if (attempt == 0)
                continue;
            *kind = OVFS_KIND_OTHER;
            errno = ENOTDIR;
            return -1;
        }
        errno = error == ELOOP ? ELOOP : *kind == OVFS_KIND_LINK ? ELOOP : error;
        return -1;
    }
    return -1;
}

// False with errno set when the folder refuses a lookup of its names (no search
// permission); any other failure of the probe is left to the act that follows.
bool FolderIsSearchable(int folder)
{
    const int probe = openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return true;
    }
    return errno != EACCES && errno != EPERM;
}

}  // namespace

namespace {

void ReleaseHeld(HeldRoot &held)
{
    if (held.fd >= 0)
        close(held.fd);
    for (const auto &link : held.linked)
        close(link.second);
    held.linked.clear();
    held.seen_at_start.clear();
    held.root.clear();
    held.problem.clear();
    held.fd = -1;
    held.error = 0;
}

}  // namespace

bool OVFS_HoldPlayerRoot(void)
{
    const char *root = OVI_GetPathRoot(OV_PATH_USER);
    const std::string text = root ? root : "";
    // The root as the system finds it, made when missing: the player's links on its way
    // are the player's choice.
    std::string refused;
    ForgetBoundsSaid();
    const int fd = text.empty() ? (errno = EINVAL, -1) : OpenSystemFolder(text, true, &refused);
    const int error = fd < 0 ? errno : 0;
    // The links on the engine's own way: the developer's and the program's folders and
    // the run logs' folder in it. The registry's folders follow once it is known
    // (OVFS_HoldRegisteredFolders).
    std::map<std::string, int> linked;
    SeenFolders seen;
    std::vector<std::string> parts;
    if (fd >= 0 && BaseParts(&parts)) {
        const int base = HoldWay(fd, parts, &linked, &seen);
        if (base >= 0) {
            std::string at;
            for (const std::string &part : parts)
                at += (at.empty() ? "" : "/") + part;
            int folders = kRegistryFolders;
            SeeAtStart(base, at, 0, &folders, &seen);
            close(base);
        }
        parts.push_back(OV_RUN_LOG_FOLDER);
        const int logs = HoldWay(fd, parts, &linked);
        if (logs >= 0)
            close(logs);
    }
    HeldRoot &held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    ReleaseHeld(held);
    held.root = text;
    held.fd = fd;
    held.error = error;
    held.linked = std::move(linked);
    held.seen_at_start = std::move(seen);
    if (fd < 0) {
        held.problem = RootProblem(text, error, refused);
        OVFS_SetFileError(error);
    }
    return fd >= 0;
}

void OVFS_HoldRegisteredFolders(ov_player_path_check_fn check)
{
    std::vector<std::string> parts;
    if (!check || !BaseParts(&parts))
        return;
    // Walked on a copy, outside the lock: the registry is the application's to answer.
    HeldRoot &held = Held();
    int root = -1;
    std::map<std::string, int> linked;
    SeenFolders at_start;
    {
        std::lock_guard<std::mutex> guard(held.lock);
        if (held.fd < 0)
            return;
        root = fcntl(held.fd, F_DUPFD_CLOEXEC, 0);
        linked = held.linked;
        at_start = held.seen_at_start;
    }
    const std::map<std::string, int> before = linked;
    const int base = root < 0 ? -1 : HoldWay(root, parts, &linked, nullptr, &at_start);
    if (base >= 0) {
        std::string at;
        for (const std::string &part : parts)
            at += (at.empty() ? "" : "/") + part;
        RegistryWalk walk{check, {}, kRegistryFolders, &linked, &at_start};
        HoldRegistryFolders(&walk, base, at, "user://", 0);
        close(base);
    }
    if (root >= 0)
        close(root);
    std::lock_guard<std::mutex> guard(held.lock);
    for (const auto &link : linked) {
        if (before.count(link.first))
            continue;
        if (held.fd >= 0 && !held.linked.count(link.first))
            held.linked[link.first] = link.second;
        else
            close(link.second);
    }
}

size_t OVFS_HeldLinkCount(void)
{
    HeldRoot &held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    return held.linked.size();
}

std::string OVFS_PlayerRootProblem(void)
{
    HeldRoot &held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    return held.problem;
}

void OVFS_ReleasePlayerRoot(void)
{
    HeldRoot &held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    ReleaseHeld(held);
}

ovPlace::~ovPlace()
{
    Release();
}

void ovPlace::Release()
{
    if (folder >= 0)
        close(folder);
    folder = AT_FDCWD;
    leaf.clear();
    beneath = false;
    made_last = false;
}

int ovPlace::Take()
{
    const int fd = folder;
    folder = AT_FDCWD;
    return fd;
}

bool OVFS_Resolve(const char *native, ovPlace *place, int how)
{
    place->Release();
    if (!native || !native[0]) {
        OVFS_SetFileError(EINVAL);
        return false;
    }
    const std::string anchor = AnchorOf(native);
    if (anchor.empty()) {
        place->leaf = native;
        return true;
    }
    std::vector<std::string> parts;
    if (!PartsOf(native + anchor.size() + 1, &parts)) {
        OVFS_SetFileError(EINVAL);
        return false;
    }
    const bool whole = how == OVFS_RESOLVE_FOLDER || how == OVFS_RESOLVE_MAKE_FOLDER;
    const bool make = how == OVFS_RESOLVE_MAKE_FOLDER;
    if (parts.empty() && !whole) {
        OVFS_SetFileError(EISDIR);  // the root itself holds no name
        return false;
    }
    bool is_held = false, no_root = false;
    int fd = OpenAnchor(anchor, make, &is_held, &no_root);
    if (fd < 0) {
        // The root that did not open at the start: its refusal was said then, naming
        // what stands there; nothing beneath it is reached, nor said as the file's own.
        if (no_root)
            OVFS_SetFileErrorNoRoot();
        else
            OVFS_SetFileError(errno);
        return false;
    }
    const size_t walk = whole ? parts.size() : parts.size() - 1;
    std::string way = anchor;
    std::string beneath;  // the way beneath the root, the key of a folder the start held
    for (size_t i = 0; i < walk; i++) {
        const std::string holder = way;
        way += "/" + parts[i];
        beneath += (beneath.empty() ? "" : "/") + parts[i];
        bool made = false;
        int kind = OVFS_KIND_NOTHING;
        // A link of the player's the start held is its folder as the start found it,
        // whatever stands at its name now; any other part is stepped into.
        const int held_link = is_held ? OpenHeldLink(beneath) : -1;
        const int next = held_link >= 0 ? held_link : StepInto(fd, parts[i], make, &made, &kind);
        const int error = errno;
        // A refusal is the folder's search only when its names cannot be looked up: a
        // folder that cannot be written refuses the making of the part the same way.
        const bool unsearchable = next < 0 && kind == OVFS_KIND_NOTHING && (error == EACCES || error == EPERM) &&
                                  !FolderIsSearchable(fd);
        close(fd);
        if (next < 0) {
            // A link is said as what stands in the way; so is a pipe or a device where a
            // folder should be. A file there is named as the part the way stops at, and
            // so is the folder that refused to be searched for the part; nothing there
            // is the system's reason.
            if (kind == OVFS_KIND_LINK) {
                OVFS_RefuseNotAFile(way.c_str(), kind);
                OVFS_FileErrorWantsAFolder();
            }
            else if (kind == OVFS_KIND_FILE && error == ENOTDIR)
                OVFS_SetFileErrorOnWay(error, kind, way.c_str());
            else if (unsearchable)
                OVFS_SetFileErrorOnWay(error, OVFS_KIND_FOLDER, holder.c_str());
            else if (kind == OVFS_KIND_NOTHING || kind == OVFS_KIND_FILE || kind == OVFS_KIND_FOLDER)
                OVFS_SetFileError(error);
            else
                OVFS_SetFileErrorAt(ENOTDIR, kind, way.c_str());
            return false;
        }
        place->made_last = made;
        fd = next;
    }
    // The folder that holds the name must let its names be looked up: one that refuses
    // is the reason of whatever is done in it, said as that folder, not as the file.
    if (!whole && !FolderIsSearchable(fd)) {
        const int error = errno;
        close(fd);
        OVFS_SetFileErrorOnWay(error, OVFS_KIND_FOLDER, way.c_str());
        return false;
    }
    // The name itself a link of the player's the start held: the place is that folder.
    const int held_leaf = is_held && !whole ? OpenHeldLink(beneath + (beneath.empty() ? "" : "/") + parts.back()) : -1;
    if (held_leaf >= 0) {
        close(fd);
        fd = held_leaf;
    }
    place->folder = fd;
    place->leaf = whole || held_leaf >= 0 ? "." : parts.back();
    place->beneath = true;
    return true;
}

int OVFS_KindOfMode(unsigned mode)
{
    if (S_ISREG(mode))
        return OVFS_KIND_FILE;
    if (S_ISDIR(mode))
        return OVFS_KIND_FOLDER;
    if (S_ISFIFO(mode))
        return OVFS_KIND_PIPE;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return OVFS_KIND_DEVICE;
    if (S_ISSOCK(mode))
        return OVFS_KIND_SOCKET;
    if (S_ISLNK(mode))
        return OVFS_KIND_LINK;
    return OVFS_KIND_OTHER;
}

int OVFS_KindIn(const ovPlace &place, bool follow_links, int *error, struct stat *told)
{
    struct stat own;
    struct stat &st = told ? *told : own;
    const int got = fstatat(place.folder, place.leaf.c_str(), &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
    if (error)
        *error = got == 0 ? 0 : errno;
    if (got != 0)
        return errno == ENOENT || errno == ENOTDIR ? OVFS_KIND_NOTHING : OVFS_KIND_UNKNOWN;
    return OVFS_KindOfMode(st.st_mode);
}

int OVFS_OpenFolder(const char *native, int *kind)
{
    if (kind)
        *kind = OVFS_KIND_NOTHING;
    ovPlace place;
    if (!OVFS_Resolve(native, &place, OVFS_RESOLVE_HOLDER)) {
        if (kind)
            *kind = OVFS_GetFileErrorKind();
        return -1;
    }
    const int follow = place.beneath ? O_NOFOLLOW : 0;
    int fd = openat(place.folder, place.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | follow);
    if (fd < 0) {
        const int error = errno;
        const int now = OVFS_KindIn(place, !place.beneath, nullptr);
        if (now != OVFS_KIND_NOTHING && now != OVFS_KIND_FOLDER && now != OVFS_KIND_UNKNOWN) {
            OVFS_SetFileErrorAt(now == OVFS_KIND_LINK ? ELOOP : ENOTDIR, now, native);
            OVFS_FileErrorWantsAFolder();
            if (kind)
                *kind = now;
        } else {
            OVFS_SetFileError(error);
        }
        errno = error;
    }
    return fd;
}
