// JPEG files of every coding, written by libjpeg in the tests (see test_jpeg_codings.h).
#include "tests/gfx/test_jpeg_codings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

namespace imgtest {

const std::vector<JpegCoding> &JpegCodings()
{
    // Built once, on the first call, and kept for the life of the program, so FindJpegCoding can
    // hand out pointers into it. Only "baseline 4:2:0" and "progressive 4:2:0" set the last field
    // (largest).
    static const std::vector<JpegCoding> codings = {
        {"baseline grey", JpegModel::kGrey, JpegScans::kBaseline, false, false},
        {"baseline 4:2:0", JpegModel::kColour420, JpegScans::kBaseline, false, true},
        {"baseline 4:4:4", JpegModel::kColour444, JpegScans::kBaseline, false, false},
        {"baseline 4:2:0 with restarts", JpegModel::kColour420, JpegScans::kBaseline, true, false},
        {"progressive grey with restarts", JpegModel::kGrey, JpegScans::kProgressive, true, false},
        {"progressive 4:2:0", JpegModel::kColour420, JpegScans::kProgressive, false, true},
        {"progressive 4:4:4", JpegModel::kColour444, JpegScans::kProgressive, false, false},
        {"DC-only progressive 4:2:0", JpegModel::kColour420, JpegScans::kDcOnly, false, false},
        {"DC-only progressive 4:4:4", JpegModel::kColour444, JpegScans::kDcOnly, false, false},
        {"many scans 4:2:0", JpegModel::kColour420, JpegScans::kManyScans, false, false},
        {"a scan a component 4:2:0", JpegModel::kColour420, JpegScans::kScanAComponent, false, false},
        {"baseline CMYK", JpegModel::kCmyk, JpegScans::kBaseline, false, false},
        {"baseline YCCK", JpegModel::kYcck, JpegScans::kBaseline, false, false},
        {"baseline CMYK without Adobe's marker", JpegModel::kCmykWithoutAdobe, JpegScans::kBaseline, false, false},
        {"progressive CMYK", JpegModel::kCmyk, JpegScans::kProgressive, false, false},
        {"progressive YCCK with restarts", JpegModel::kYcck, JpegScans::kProgressive, true, false},
    };
    return codings;
}

const JpegCoding *FindJpegCoding(const char *name)
{
    // A linear search with strcmp, so name must not be null. With duplicate names, the first row
    // wins.
    for (const JpegCoding &c : JpegCodings())
        if (strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

bool SeveralScans(const JpegCoding &c)
{
    // kScanAComponent counts as several scans although it is sequential, since it writes one scan
    // per component.
    return c.scans != JpegScans::kBaseline;
}

int Components(const JpegCoding &c)
{
    switch (c.model) {
    case JpegModel::kGrey:
        return 1;
    case JpegModel::kColour420:
    case JpegModel::kColour444:
        return 3;
    // This case covers kCmyk, kYcck and kCmykWithoutAdobe.
    default:
        return 4;
    }
}

int CoefficientBytesAPixel(const JpegCoding &c)
{
    switch (c.model) {
    case JpegModel::kGrey:
        return 2;
    case JpegModel::kColour420:
        // Example for 4:2:0: a 2 x 2 block of pixels holds 4 luma samples and 1 of each chroma, so
        // (4 + 1 + 1) x 2 bytes / 4 pixels = 3.
        return 3;  // luma 2, each chroma a quarter of 2
    case JpegModel::kYcck:
        return 5;  // Y and K 2 each, the two chroma a quarter of 2 each
    case JpegModel::kColour444:
        return 6;
    default:
        return 8;
    }
}

namespace {

// A triangle wave from 0 to 255 and back over 2 x period: smooth, as JPEG keeps well.
// Tabled once for every argument the largest picture gives.
struct WaveTable {
    std::vector<uint8_t> v;
    // Each entry rises from 0 to 255 and falls back. For period 181 and i = 200: m = 200, which
    // folds to 362 - 200 = 162, giving 162 * 255 / 181 = 228.
    explicit WaveTable(int period) : v(8 * 8192 + 100)
    {
        for (size_t i = 0; i < v.size(); i++) {
            int m = (int)(i % (2 * (size_t)period));
            v[i] = (uint8_t)((m < period ? m : 2 * period - m) * 255 / period);
        }
    }
};

uint8_t Wave(int v, int period)
{
    // The tables are built once. Any period other than 181, 257 or 331 reads the 400 table. The
    // index is not checked, so v must lie between 0 and the table's size.
    static const WaveTable w181(181), w257(257), w331(331), w400(400);
    const WaveTable &w = period == 181 ? w181 : period == 257 ? w257 : period == 331 ? w331 : w400;
    return w.v[(size_t)v];
}

uint8_t Times(int a, int b)
{
    // A product of two 0..255 values, rounded back to 0..255. For example, 255 * 255 gives 255 and
    // 128 * 128 gives (16384 + 127) / 255 = 64.
    return (uint8_t)((a * b + 127) / 255);
}

// Scans of one component band by band (spectral selection), then refined.
std::vector<jpeg_scan_info> ManyScans(int components)
{
    std::vector<jpeg_scan_info> s;
    // The fields are comps_in_scan, component_index, Ss, Se, Ah and Al. This first scan sends
    // every component's DC coefficient with its lowest bit held back (Al = 1).
    jpeg_scan_info dc = {components, {0, 1, 2, 3}, 0, 0, 0, 1};
    s.push_back(dc);
    // The bands cover coefficients 1 to 63 with no gap. With 3 components the script is 1 + 30 + 1
    // + 3 = 35 scans.
    const int bands[][2] = {{1, 2},   {3, 5},   {6, 9},   {10, 14}, {15, 20},
                            {21, 27}, {28, 35}, {36, 44}, {45, 54}, {55, 63}};
    for (int c = 0; c < components; c++)
        for (const auto &b : bands)
            s.push_back({1, {c, 0, 0, 0}, b[0], b[1], 0, 1});
    // These refinement scans send the held-back bit (Ah = 1, Al = 0), first for DC in one scan and
    // then for AC per component.
    s.push_back({components, {0, 1, 2, 3}, 0, 0, 1, 0});
    for (int c = 0; c < components; c++)
        s.push_back({1, {c, 0, 0, 0}, 1, 63, 1, 0});
    return s;
}

}  // namespace

void JpegSample(JpegModel model, int x, int y, uint8_t out[4])
{
    out[0] = Wave(x + 2 * y, 181);
    out[1] = Wave(3 * x + y + 90, 257);
    out[2] = Wave(2 * x + 5 * y + 40, 331);
    // Wave / 2 is at most 127, so the fourth sample always lies between 128 and 255.
    out[3] = (uint8_t)(128 + Wave(x + y, 400) / 2);
    (void)model;
}

void JpegExpected(JpegModel model, int x, int y, uint8_t rgb[3])
{
    uint8_t s[4];
    JpegSample(model, x, y, s);
    switch (model) {
    case JpegModel::kGrey:
        rgb[0] = rgb[1] = rgb[2] = s[0];
        return;
    case JpegModel::kColour420:
    case JpegModel::kColour444:
        rgb[0] = s[0], rgb[1] = s[1], rgb[2] = s[2];
        return;
    case JpegModel::kCmyk:
    case JpegModel::kYcck:
    case JpegModel::kCmykWithoutAdobe:
        // Each ink is multiplied by the fourth sample with Times. For example, s[i] = 200 and s[3]
        // = 255 give 200.
        for (int i = 0; i < 3; i++)
            rgb[i] = Times(s[i], s[3]);
        return;
    }
}

std::vector<uint8_t> EncodeJpeg(const JpegCoding &coding, int w, int h, bool arithmetic)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the buffer, which is copied out and released with free at the end.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    int n = Components(coding);
    c.input_components = n;
    c.in_color_space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults follow in_color_space, so it must be set first. Every change below must come
    // after this call, or the defaults would undo it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (coding.model == JpegModel::kYcck)
        jpeg_set_colorspace(&c, JCS_YCCK);
    if (coding.model == JpegModel::kCmykWithoutAdobe)
        c.write_Adobe_marker = FALSE;
    // Only the first component's factors are set; the others keep the defaults jpeg_set_defaults
    // gave them.
    if (coding.model == JpegModel::kColour420) {
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
    } else if (coding.model == JpegModel::kColour444) {
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    }
    if (coding.restarts)
        c.restart_in_rows = 1;
    c.arith_code = arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> script;
    switch (coding.scans) {
    case JpegScans::kBaseline:
        break;
    case JpegScans::kProgressive:
        jpeg_simple_progression(&c);
        break;
    case JpegScans::kDcOnly:
        // With Ss = Se = 0, libjpeg writes the file as progressive, and this single scan sends
        // only DC coefficients. kScanAComponent's 0..63 scans keep the file sequential.
        script.push_back({n, {0, 1, 2, 3}, 0, 0, 0, 0});
        break;
    case JpegScans::kManyScans:
        script = ManyScans(n);
        break;
    case JpegScans::kScanAComponent:
        for (int i = 0; i < n; i++)
            script.push_back({1, {i, 0, 0, 0}, 0, 63, 0, 0});
        break;
    }
    if (!script.empty()) {
        // c.scan_info points into script, so the vector must stay unchanged until
        // jpeg_finish_compress.
        c.scan_info = script.data();
        c.num_scans = (int)script.size();
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row((size_t)w * n);
    // One scanline is written per call, and next_scanline counts the rows done. Only the first n
    // samples of each pixel go into the row.
    while (c.next_scanline < c.image_height) {
        int y = (int)c.next_scanline;
        for (int x = 0; x < w; x++) {
            uint8_t s[4];
            JpegSample(coding.model, x, y, s);
            for (int i = 0; i < n; i++)
                row[(size_t)x * n + i] = s[i];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The bytes are copied out before the buffer libjpeg allocated is freed.
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}

}  // namespace imgtest
