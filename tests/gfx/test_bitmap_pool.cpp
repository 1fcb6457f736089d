// The bitmap pool on the real renderer: references, hibernation, the reference cap,
// pool exhaustion, cache modes, frame selection, worker-thread uploads through the
// queue and the time budget of the frame's resource step.
#include "tests/gfx/gfx_fixture.h"

#include "gfx/bitmap.h"
#include "gfx/gl-table.h"

#include <stdlib.h>
#include <string.h>
#include <thread>

using namespace gfxtest;

namespace {

// Counts calls of Loader. SetUp zeroes it, so each test sees only its own loads.
int s_loads = 0;
// Stands in as the bitmap file loader. For any name it fills the record with an 8x8 image of
// zeroed 4-byte pixels and returns true, so no test needs files on disk.
bool Loader(ov_bitmap_t *b)
{
    s_loads++;
    b->width = b->height = b->src_width = b->src_height = 8;
    b->pixels = (uint8_t *)calloc(8 * 8, 4);
    return true;
}

int s_uploads = 0;
// Holds the table's real TexImage2D while uploads are being counted. It is null otherwise, so
// TearDown restores the table only when CountUploads swapped it.
void (*s_real_teximage)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *) = nullptr;
// Counts each texture upload, then forwards the call, so the renderer still gets a real texture.
void CountingTexImage2D(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void *p)
{
    s_uploads++;
    s_real_teximage(t, l, i, w, h, b, f, ty, p);
}

uint32_t s_now = 0;
// A fake clock for the frame's resource step. Each read returns the current value and adds 60, so
// successive reads give 0, 60, 120 and so on.
uint32_t SlowClock()
{
    uint32_t t = s_now;
    s_now += 60;  // every upload seems to take 60 ms
    return t;
}

class BitmapPool : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        s_loads = 0;
        OVI_SetBitmapFileLoader(Loader);
        Start();
    }
    // Restores the real TexImage2D and clears the clock and loader hooks before the base teardown,
    // so no hook outlives its test.
    void TearDown() override
    {
        if (s_real_teximage)
            ovgl.TexImage2D = s_real_teximage;
        s_real_teximage = nullptr;
        OVI_SetResourceStepClock(nullptr);
        OVI_SetBitmapFileLoader(nullptr);
        GfxTest::TearDown();
    }
    // Call this once per test, before the uploads it should count. A second call would save
    // CountingTexImage2D as the real function.
    void CountUploads()
    {
        s_uploads = 0;
        s_real_teximage = ovgl.TexImage2D;
        ovgl.TexImage2D = CountingTexImage2D;
    }
};

}  // namespace

// Each LoadBitmap adds a reference, but a repeated GetBitmap of the same name still leaves a count
// of 1. s_loads is 2 because each distinct name is loaded once; a null name yields the "!NONE"
// record.
TEST_F(BitmapPool, LoadAddsReferencesGetHoldsOne)
{
    ov_bitmap_t *a = ov->OV_LoadBitmap("a", OV_CACHE_GPU);
    EXPECT_EQ(ov->OV_LoadBitmap("a", OV_CACHE_GPU), a);
    EXPECT_EQ(a->refcount, 2);
    ov_bitmap_t *g = ov->OV_GetBitmap("g");
    EXPECT_EQ(ov->OV_GetBitmap("g"), g);
    EXPECT_EQ(g->refcount, 1);
    EXPECT_TRUE(g->flags & OV_BITMAP_FETCHED);
    EXPECT_EQ(s_loads, 2);
    EXPECT_STREQ(ov->OV_GetBitmap(nullptr)->name, "!NONE");
}

// Lookup mode returns an existing record without adding a reference, and returns null for unknown
// names.
TEST_F(BitmapPool, LookupOnlyNeverCreates)
{
    EXPECT_EQ(ov->OV_LoadBitmap("unknown", OV_CACHE_LOOKUP), nullptr);
    ov_bitmap_t *a = ov->OV_LoadBitmap("a", OV_CACHE_GPU);
    EXPECT_EQ(ov->OV_LoadBitmap("a", OV_CACHE_LOOKUP), a);
    EXPECT_EQ(a->refcount, 1);
}

// Releasing the last reference keeps the record and its name but drops its pixels, texture and
// cache mode. The next GetBitmap reuses the same record and calls Loader again, hence two loads.
TEST_F(BitmapPool, ReleaseToZeroHibernatesAndNextGetReloads)
{
    ov_bitmap_t *a = ov->OV_LoadBitmap("a", OV_CACHE_GPU);
    ASSERT_TRUE(a->hw.uploaded);
    ov->OV_ReleaseBitmap(a);
    EXPECT_TRUE(Logged("Hibernating bitmap 'a'.."));
    EXPECT_STREQ(a->name, "a");
    EXPECT_EQ(a->refcount, 0);
    EXPECT_EQ(a->cache_mode, 0);
    EXPECT_EQ(a->load_state, OV_BITMAP_NOT_LOADED);
    EXPECT_FALSE(a->hw.uploaded);
    EXPECT_EQ(a->pixels, nullptr);
    EXPECT_EQ(ov->OV_GetBitmap("a"), a);
    EXPECT_TRUE(a->hw.uploaded);
    EXPECT_EQ(a->refcount, 1);
    EXPECT_EQ(s_loads, 2);
}

// After 4100 loads the count stops at 4096, and the cap is logged.
TEST_F(BitmapPool, ReferenceCountIsCappedAt4096)
{
    ov_bitmap_t *a = nullptr;
    for (int i = 0; i < 4100; i++)
        a = ov->OV_LoadBitmap("a", OV_CACHE_GPU);
    EXPECT_EQ(a->refcount, 4096);
    EXPECT_TRUE(Logged("reference count suspiciously high: capping at 4096."));
}

// Fills all OV_MAX_BITMAPS slots with distinct names; one more name then returns null and logs the
// shortage.
TEST_F(BitmapPool, The769thNameFails)
{
    char name[32];
    for (int i = 0; i < OV_MAX_BITMAPS; i++) {
        snprintf(name, sizeof name, "n%d", i);
        ASSERT_NE(ov->OV_LoadBitmap(name, OV_CACHE_NOTHING), nullptr) << i;
    }
    EXPECT_EQ(ov->OV_LoadBitmap("one too many", OV_CACHE_NOTHING), nullptr);
    EXPECT_TRUE(Logged(" ! Orvex out of free bitmaps."));
}

// A created bitmap has no loader to reload from, so its release frees the record. Finding "second"
// must then look past the empty slot and add a reference to the existing record.
TEST_F(BitmapPool, CreateFindsANameAfterAHole)
{
    ov_bitmap_t *first = ov->OV_CreateBitmap("first", 4, 4, 0);
    ov_bitmap_t *second = ov->OV_CreateBitmap("second", 4, 4, 0);
    ov->OV_ReleaseBitmap(first);  // not reloadable: the record is freed, leaving a hole
    EXPECT_EQ(first->name, nullptr);
    EXPECT_EQ(ov->OV_CreateBitmap("second", 4, 4, 0), second);
    EXPECT_EQ(second->refcount, 2);
}

// Dropping OV_CACHE_PIXELS frees the pixels but keeps the texture. Switching to pixels only calls
// Loader a second time and drops the texture.
TEST_F(BitmapPool, CacheModesKeepWhatTheyAskFor)
{
    ov_bitmap_t *b = ov->OV_LoadBitmap("c", OV_CACHE_PIXELS | OV_CACHE_GPU);
    EXPECT_NE(b->pixels, nullptr);
    EXPECT_TRUE(b->hw.uploaded);
    ov->OV_SetBitmapCacheMode(b, OV_CACHE_GPU);
    EXPECT_EQ(b->pixels, nullptr);
    EXPECT_TRUE(b->hw.uploaded);
    ov->OV_SetBitmapCacheMode(b, OV_CACHE_PIXELS);
    EXPECT_NE(b->pixels, nullptr);
    EXPECT_FALSE(b->hw.uploaded);
    EXPECT_EQ(b->cache_mode, OV_CACHE_PIXELS);
    EXPECT_EQ(s_loads, 2);
}

// Frame widths are 10, 20, 30, 40. Index -5 clamps to frame 0 (width 10), and 6 wraps to 6 mod 4 =
// 2 (width 30).
TEST_F(BitmapPool, FrameSelectionClampsAndWraps)
{
    // Zeroed so that only the frame list and count are set.
    ov_bitmap_t seq;
    memset(&seq, 0, sizeof seq);
    ov_bitmap_t frames[4];
    memset(frames, 0, sizeof frames);
    for (int i = 0; i < 4; i++)
        frames[i].width = 10 * (i + 1);
    seq.frames = frames;
    seq.num_frames = 4;
    ov->OV_SetBitmapFrame(&seq, -5);
    EXPECT_EQ(seq.width, 10);
    ov->OV_SetBitmapFrame(&seq, 6);
    EXPECT_EQ(seq.width, 30);
}

// A worker's load is not uploaded on the worker. Its two loads of one name leave a single queue
// entry, the first frame uploads it once, and the second frame uploads nothing more.
TEST_F(BitmapPool, WorkerLoadIsUploadedOnceByTheFrameTail)
{
    CountUploads();
    ov_bitmap_t *b = nullptr;
    std::thread worker([&] {
        b = ov->OV_LoadBitmap("w", OV_CACHE_GPU);
        ov->OV_LoadBitmap("w", OV_CACHE_GPU);
    });
    worker.join();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->hw.uploaded);
    EXPECT_NE(b->pixels, nullptr);
    EXPECT_EQ(OVI_UploadQueueLength(), 1);
    EXPECT_EQ(s_uploads, 0);
    OVI_Frame(16);
    EXPECT_TRUE(b->hw.uploaded);
    EXPECT_EQ(b->pixels, nullptr);  // cache mode 4 keeps no pixels
    EXPECT_EQ(OVI_UploadQueueLength(), 0);
    EXPECT_EQ(s_uploads, 1);
    OVI_Frame(16);
    EXPECT_EQ(s_uploads, 1);
}

// A worker's load is queued; the main thread then uploads the bitmap itself, and a
// worker drops it while the queue entry still waits: the entry goes and the texture
// is freed by the frame tail rather than lost.
TEST_F(BitmapPool, WorkerDropOfAQueuedBitmapTheMainThreadUploadedFreesTheTexture)
{
    ov_bitmap_t *b = nullptr;
    std::thread loader([&] { b = ov->OV_LoadBitmap("twice", OV_CACHE_GPU); });
    loader.join();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(OVI_UploadQueueLength(), 1);
    // Adding pixel caching on the main thread uploads at once, which removes the pending queue
    // entry.
    ov->OV_SetBitmapCacheMode(b, OV_CACHE_PIXELS | OV_CACHE_GPU);
    ASSERT_TRUE(b->hw.uploaded) << "the main thread uploads at once";
    ASSERT_EQ(OVI_UploadQueueLength(), 0) << "the entry is stale once the texture is made";
    // Dropping everything from a worker clears the upload flag and puts the texture on the release
    // queue. The texture is not deleted on the worker.
    std::thread dropper([&] { ov->OV_SetBitmapCacheMode(b, OV_CACHE_NOTHING); });
    dropper.join();
    EXPECT_FALSE(b->hw.uploaded);
    EXPECT_EQ(OVI_UploadQueueLength(), 0);
    EXPECT_EQ(OVI_ReleaseQueueLength(), 1) << "the texture waits for the frame tail";
    OVI_Frame(16);
    EXPECT_EQ(OVI_ReleaseQueueLength(), 0);
    EXPECT_TRUE(Logged("Freeing bitmap hardware data"));
    // Drops the reference the loader thread took.
    ov->OV_ReleaseBitmap(b);
}

// A worker's load waits in the upload queue; before the frame tail runs, the bitmap's
// last reference is released (it hibernates, its pixels freed), and perhaps got again,
// by the main thread (uploaded at once) or by a worker (queued again with new pixels).
// The frame tail then finds no stale entry: nothing is said, and the bitmap has a
// texture exactly when it is held.
TEST_F(BitmapPool, ABitmapReleasedWhileQueuedLeavesTheQueue)
{
    enum class Again { No, OnMain, OnWorker };
    const struct {
        const char *what;
        Again again;
    } cases[] = {
        {"released", Again::No},
        {"released, got again on the main thread", Again::OnMain},
        {"released, got again by a worker", Again::OnWorker},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Uses a fresh name per case, so no case reuses a record hibernated by an earlier one.
        const std::string name = std::string("shop-") + std::to_string((int)c.again);
        ov_bitmap_t *b = nullptr;
        std::thread loader([&] { b = ov->OV_LoadBitmap(name.c_str(), OV_CACHE_GPU); });
        loader.join();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(OVI_UploadQueueLength(), 1);
        ov->OV_ReleaseBitmap(b);
        ASSERT_EQ(b->pixels, nullptr) << "hibernating frees the pixels";
        EXPECT_EQ(OVI_UploadQueueLength(), 0);
        if (c.again == Again::OnMain) {
            ASSERT_EQ(ov->OV_GetBitmap(name.c_str()), b);
        } else if (c.again == Again::OnWorker) {
            std::thread getter([&] { ov->OV_GetBitmap(name.c_str()); });
            getter.join();
            EXPECT_EQ(OVI_UploadQueueLength(), 1);
        }
        // Two frames give any stale entry a chance to be processed and logged.
        OVI_Frame(16);
        OVI_Frame(16);
        EXPECT_FALSE(Logged("not valid anymore"));
        EXPECT_EQ(OVI_UploadQueueLength(), 0);
        // A texture must exist exactly in the cases that got the bitmap again, and that extra
        // reference is then released.
        EXPECT_EQ(b->hw.uploaded != 0, c.again != Again::No);
        if (c.again != Again::No)
            ov->OV_ReleaseBitmap(b);
    }
}

// With SlowClock each upload seems to take 60 ms, so each frame's resource step stops after one
// upload, and three frames empty the queue of three.
TEST_F(BitmapPool, ResourceStepStopsAfterItsTimeBudget)
{
    ov_bitmap_t *b[3] = {};
    std::thread worker([&] {
        b[0] = ov->OV_LoadBitmap("q0", OV_CACHE_GPU);
        b[1] = ov->OV_LoadBitmap("q1", OV_CACHE_GPU);
        b[2] = ov->OV_LoadBitmap("q2", OV_CACHE_GPU);
    });
    worker.join();
    EXPECT_EQ(OVI_UploadQueueLength(), 3);
    OVI_SetResourceStepClock(SlowClock);
    OVI_Frame(16);
    EXPECT_TRUE(b[0]->hw.uploaded);
    EXPECT_FALSE(b[1]->hw.uploaded);
    EXPECT_EQ(OVI_UploadQueueLength(), 2);
    OVI_Frame(16);
    EXPECT_TRUE(b[1]->hw.uploaded);
    EXPECT_FALSE(b[2]->hw.uploaded);
    OVI_Frame(16);
    EXPECT_TRUE(b[2]->hw.uploaded);
    EXPECT_EQ(OVI_UploadQueueLength(), 0);
}

// BeginHibernate drops the textures of both the loaded bitmap and the bitmap created with last
// argument 1. EndHibernate brings both back and posts exactly one redraw event for that bitmap.
TEST_F(BitmapPool, HibernationBringsBitmapsBackAndRedrawsTargets)
{
    ov_bitmap_t *a = ov->OV_LoadBitmap("a", OV_CACHE_GPU);
    ov_bitmap_t *t = ov->OV_CreateBitmap("target", 16, 16, 1);
    ASSERT_TRUE(a->hw.uploaded && t->hw.uploaded);
    OVI_BeginHibernate();
    EXPECT_FALSE(a->hw.uploaded);
    EXPECT_FALSE(t->hw.uploaded);
    ASSERT_TRUE(OVI_EndHibernate());
    EXPECT_TRUE(a->hw.uploaded);
    EXPECT_TRUE(t->hw.uploaded);
    EXPECT_TRUE(Logged("Recreate Bitmap 'a' refc 1.."));
    // Counts the OV_EVENT_REDRAW_TARGET events for t among the events the app recorded.
    int redraws = 0;
    for (const ov_event_t &ev : app.events)
        if (ev.type == OV_EVENT_REDRAW_TARGET && ev.ptr == t)
            redraws++;
    EXPECT_EQ(redraws, 1);
}
