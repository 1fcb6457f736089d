// The online services' test set-up (see online_fixture.h).
#include "tests/online/online_fixture.h"

#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/prog.h"
#include "app/services/profiles.h"
#include "app/ui/widgets/ui-button.h"
#include "app/ui/widgets/ui-textbox.h"
#include "gfx/bitmap.h"
#include "online/achievementman.h"
#include "online/news-manager.h"

#include "ovrecords.h"
#include "tests/gfx/test_font_util.h"

#include <stdlib.h>
#include <string.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

namespace onlinetest {

// Shared fake device state. StartOnline resets it to a default FakePlatform for each case.
// FakeExtension answers queries from it and appends the GameCenter and OpenURL commands it
// receives to platform.commands.
FakePlatform platform;

namespace {

// Guards the values below. Every reader and writer of them takes it, including FakeHttp on request
// threads.
std::mutex http_mutex;
std::condition_variable http_released;
// While true, each FakeHttp call blocks after recording its address, until HoldHttp(false) clears
// the flag.
bool http_held = false;
std::vector<std::string> addresses;
std::string reply_file;
// The engine's own extension handler, saved by StartOnline before the fake replaces it. Commands
// the fake does not answer go to it, and TearDown clears it.
const char *(*engine_extension)(const char *, const char *) = nullptr;

// Both arguments are copied into strings first, so a null cmd or arg compares as empty. A null
// return means no answer: for example ScreenSizeId while screen_size is empty, or IsAvailable
// while game_center is false.
const char *FakeExtension(const char *cmd, const char *arg)
{
    std::string c = cmd ? cmd : "", a = arg ? arg : "";
    if (c == "ProgramInfo" && a == "Features")
        return platform.features.c_str();
    if (c == "PlatformInfo" && a == "PlatformId")
        return platform.platform_id.c_str();
    if (c == "PlatformInfo" && a == "ScreenSizeId")
        return platform.screen_size.empty() ? nullptr : platform.screen_size.c_str();
    if (c == "GameCenter") {
        if (a == "IsAvailable")
            return platform.game_center ? "1" : nullptr;
        // Any GameCenter command other than IsAvailable is only recorded: arg "X" lands in
        // platform.commands as "GameCenter X".
        platform.commands.push_back("GameCenter " + a);
        return nullptr;
    }
    if (c == "OpenURL") {
        platform.commands.push_back("OpenURL " + a);
        return "OK";
    }
    return engine_extension ? engine_extension(cmd, arg) : nullptr;
}

// The address is recorded before the hold is checked, so Addresses() lists requests that are still
// held. The reply path is read under the lock after the hold ends, so a SetReplyFile made while
// held applies to that request.
int FakeHttp(int method, const char *url, const char *, const char *, int, ov_buffer_t *reply, int *)
{
    std::string path;
    {
        std::unique_lock<std::mutex> lock(http_mutex);
        addresses.push_back(url ? url : "");
        http_released.wait(lock, [] { return !http_held; });
        path = reply_file;
    }
    // Only method 2 on an address starting with NEWS_ENDPOINT gets a file's bytes. Everything else
    // answers 404 without the file being read.
    if (method != 2 || !url || strncmp(url, NEWS_ENDPOINT, strlen(NEWS_ENDPOINT)) != 0)
        return 404;
    std::ifstream in(path, std::ios::binary);
    // A missing reply file answers 0, like a failed request. An empty one answers 200 and sets no
    // data in reply.
    if (!in)
        return 0;
    std::stringstream all;
    all << in.rdbuf();
    std::string bytes = all.str();
    if (!bytes.empty()) {
        reply->data = (uint8_t *)malloc(bytes.size());
        memcpy(reply->data, bytes.data(), bytes.size());
        reply->used = reply->size = (int)bytes.size();
    }
    return 200;
}

}  // namespace

// Returns a copy taken under the lock, so the caller can read it while request threads keep
// appending.
std::vector<std::string> Addresses()
{
    std::lock_guard<std::mutex> lock(http_mutex);
    return addresses;
}

void SetReplyFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(http_mutex);
    reply_file = path;
}

// The flag changes under the lock, and waiters are woken after the lock is released. Each waiter
// rechecks the flag and sleeps again if it was set back to true.
void HoldHttp(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(http_mutex);
        http_held = hold;
    }
    http_released.notify_all();
}

// Truncates the current reply file and writes bytes into it. WriteReply("") leaves an empty file,
// which FakeHttp answers with 200 and no body.
void WriteReply(const std::string &bytes)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(http_mutex);
        path = reply_file;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writes a w by h image of one colour as an uncompressed 32-bit TGA through the engine's file
// calls, creating the folder first. Returns false if the open fails, if fewer bytes are written
// than were built, or if the close fails. The close still runs after a short write.
bool WriteTga(const std::string &engine_name, int w, int h, uint32_t rgba)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;  // uncompressed true colour
    // Sizes are stored low byte first: w = 300 gives bytes 44 and 1.
    bytes[12] = (char)(w & 255);
    bytes[13] = (char)(w >> 8);
    bytes[14] = (char)(h & 255);
    bytes[15] = (char)(h >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // top-left origin, 8 alpha bits
    // Red sits in the low byte: 0x80FF0000 unpacks to r = 0, g = 0, b = 255, a = 128. Each pixel
    // is then written b, g, r, a, as 255, 0, 0, 128. A 2 by 3 image is 18 + 24 = 42 bytes.
    unsigned char r = rgba & 255, g = (rgba >> 8) & 255, b = (rgba >> 16) & 255, a = rgba >> 24;
    for (int i = 0; i < w * h; i++) {
        bytes += (char)b;
        bytes += (char)g;
        bytes += (char)r;
        bytes += (char)a;
    }
    std::string dir = engine_name.substr(0, engine_name.rfind('/'));
    ov->OV_CreateDirectory(dir.c_str());
    ov_file_t *f = ov->OV_OpenFile(engine_name.c_str(), "wb");
    if (!f)
        return false;
    bool ok = ov->OV_WriteFile(bytes.data(), (unsigned)bytes.size(), f) == bytes.size();
    return ov->OV_CloseFile(f) == 0 && ok;
}

// Writes the image at the path OVI_BitmapCachePath gives for url, so the bitmap cache holds a file
// for that url.
bool SeedCachedImage(const std::string &url, int w, int h, uint32_t rgba)
{
    char cache[260];
    OVI_BitmapCachePath(url.c_str(), cache);
    return WriteTga(cache, w, h, rgba);
}

// A null bitmap counts as 0 references.
int RefCount(ov_bitmap_t *bitmap)
{
    return bitmap ? bitmap->refcount : 0;
}

// Reads the whole file in 4096-byte pieces until a read returns 0. A file that cannot be opened
// and an empty file both give "".
std::string ReadEngineFile(const std::string &name)
{
    ov_file_t *f = ov->OV_OpenFile(name.c_str(), "rb");
    if (!f)
        return "";
    std::string text;
    char buf[4096];
    unsigned n;
    while ((n = ov->OV_ReadFile(buf, sizeof buf, f)) > 0)
        text.append(buf, n);
    ov->OV_CloseFile(f);
    return text;
}

bool EngineFileExists(const std::string &name)
{
    ov_file_t *f = ov->OV_OpenFile(name.c_str(), "rb");
    if (f)
        ov->OV_CloseFile(f);
    return f != nullptr;
}

// Each case starts from a default platform and no recorded addresses before the UI starts. The
// fake extension and HTTP sender are installed before feature_man.Initialize, so any feature query
// it makes is answered from platform.features. The empty reply file exists before any news
// request.
void OnlineTest::StartOnline(const std::string &features, int w, int h)
{
    platform = FakePlatform();
    platform.features = features;
    {
        std::lock_guard<std::mutex> lock(http_mutex);
        addresses.clear();
    }
    StartUI(w, h, w, h);
    // A font of white blocks for the button and the text box templates (the notices
    // take theirs from the text box template).
    fonttest::MakeDirs("app/native/fonts/");
    ov_font_t blocks;
    fonttest::InitFont(&blocks, "blocks");
    blocks.height = 10;
    blocks.line_height = 12;
    blocks.top_offset = 8;
    // Every printable character from '!' to '~' gets the same block glyph, and the space gets its
    // own.
    for (int c = 33; c < 127; c++)
        fonttest::SetGlyph(&blocks, c, 8, 6, 10);
    fonttest::SetGlyph(&blocks, ' ', 8);
    ASSERT_TRUE(ov->OV_SaveFont(&blocks, "res://fonts/blocks.mft"));
    fonttest::FreeFont(&blocks);
    ov_font_t *font = ov->OV_GetFont("fonts/blocks.mft");
    ASSERT_NE(font, nullptr);
    if (UIComp *button = sman.GetCompTemplate("DefaultButton"))
        static_cast<UICompButton *>(button)->SetFont(font);
    if (UIComp *textbox = sman.GetCompTemplate("DefaultTextbox"))
        static_cast<UICompTextbox *>(textbox)->SetFont(font);
    // The engine's handler is kept so commands the fake does not know still reach it through
    // FakeExtension.
    engine_extension = ov->OV_CallExtension;
    ov->OV_CallExtension = FakeExtension;
    ov->OV_SendHttpRequest = FakeHttp;
    feature_man.Initialize();
    reply_path_ = dir_ + "/reply.txt";
    SetReplyFile(reply_path_);
    WriteReply("");
    profile_man().CreateNewProfile();
}

// Copies both scripts from the content folder into the app, failing the case if either is missing
// or empty. It then clears preloaded so PreLoadScreen loads the freshly written layout rather than
// keeping an earlier run's.
void OnlineTest::PrepareNewsScreen()
{
    // The layout and the events script it names: a screen's script is both.
    for (const char *file : {"ui/fw/talvik-news.lua", "ui/fw/talvik-news-events.lua"}) {
        std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << file;
        apptest::WriteFile(file, text.str());
    }
    Screen *screen = GetNewsScreen();
    screen->preloaded.store(false);
    ASSERT_TRUE(Screen::PreLoadScreen(screen));
}

// Polls every millisecond while a fetch is running, then draws one frame so the result is on
// screen. While HoldHttp(true) is in force the fetch never ends and this never returns.
void OnlineTest::WaitForFetch()
{
    while (news_man.IsFetching())
        ov->OVT_Sleep(1);
    DrawFrame();
}

void OnlineTest::TearDown()
{
    // Released first, so no request thread stays blocked in FakeHttp while the managers below shut
    // down.
    HoldHttp(false);
    // Only a case that started the engine has managers to shut down: the interface pointer
    // outlives an earlier case's engine in the same process.
    if (started_ && ov) {
        news_man.Shutdown();
        achievement_man.Shutdown();
        // The news screen lives for the process: its layout goes with this engine run.
        if (ui_started_) {
            Screen *screen = GetNewsScreen();
            if (sman.IsScreenInStack(screen))
                sman.PopScreen(screen, false);
            screen->FreeUI();
            screen->preloaded.store(false);
        }
        profile_man().Clear();
        dman().ReleaseAllDatabases();
    }
    UITest::TearDown();
    // Cleared last, so commands FakeExtension does not know get null until the next StartOnline.
    engine_extension = nullptr;
}

}  // namespace onlinetest
