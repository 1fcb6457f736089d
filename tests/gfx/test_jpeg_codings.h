// JPEG files of every coding the reader meets, written in the tests by libjpeg's own
// compressor (an encoder independent of the engine's reader) from smooth pictures whose
// every pixel is known, and the colours those pixels are drawn in.
#ifndef TEST_JPEG_CODINGS_H
#define TEST_JPEG_CODINGS_H

#include <stdint.h>
#include <vector>

namespace imgtest {

enum class JpegModel { kGrey, kColour420, kColour444, kCmyk, kYcck, kCmykWithoutAdobe };
enum class JpegScans {
    kBaseline,        // one interleaved scan
    kProgressive,     // libjpeg's usual progression (DC, then bands, then refinements)
    kDcOnly,          // one progressive scan of the DC coefficients alone
    kManyScans,       // a progression of ten bands a component and refinements
    kScanAComponent,  // sequential, each component in a scan of its own
};

struct JpegCoding {
    const char *name;
    JpegModel model;
    JpegScans scans;
    bool restarts;  // a restart marker every row of blocks
    bool largest;   // in the table at the largest size too
};

// Every coding the decoders' table holds.
const std::vector<JpegCoding> &JpegCodings();
// True for a coding of several scans.
bool SeveralScans(const JpegCoding &c);
// Components and the coefficient bytes a pixel takes in the picture (2 a sample of each).
int Components(const JpegCoding &c);
int CoefficientBytesAPixel(const JpegCoding &c);

// The row of the given name (null when none has it).
const JpegCoding *FindJpegCoding(const char *name);
// The coding's file of a w x h picture of JpegSample, at quality 90, Huffman-coded or
// arithmetic-coded.
std::vector<uint8_t> EncodeJpeg(const JpegCoding &c, int w, int h, bool arithmetic = false);
// The samples written at (x, y): 1 (grey), 3 (R, G, B) or 4 (as the file stores them).
void JpegSample(JpegModel model, int x, int y, uint8_t out[4]);
// The colour pixel (x, y) must be drawn in: R, G, B. Four samples are inks, stored
// inverted (255 for no ink), with Adobe's marker or without (as ImageMagick reads them).
void JpegExpected(JpegModel model, int x, int y, uint8_t rgb[3]);

}  // namespace imgtest

#endif
