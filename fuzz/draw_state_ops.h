// The operations of fuzz_draw_state's input and the arguments each takes: the program
// (fuzz_draw_state.cpp) carries them out, the seed writer (make_seeds.cpp) writes inputs
// of them with the Writer below.
//
// An input is a list of operations: a kind byte (taken modulo KIND_COUNT), then the kind's
// arguments, little-endian, as kArgs spells them. An operation cut short by the input's
// end is not carried out.
#ifndef FUZZ_DRAW_STATE_OPS_H
#define FUZZ_DRAW_STATE_OPS_H

#include <stdint.h>
#include <string.h>

#include <string>

namespace drawops {

enum Kind : uint8_t {
    SCISSOR,           // x, y, w, h
    NO_SCISSOR,
    PUSH_TRANSLATION,  // x, y, z
    PUSH_ROTATION,     // degrees
    PUSH_SCALE,        // x, y
    PUSH_MATRIX,       // 16 elements, row by row
    POP_TRANSFORM,     // only what the input pushed
    BLEND,             // mode
    PIXEL_FILTER,      // filter
    CLEAR_SCREEN,      // r, g, b
    CLEAR_DEPTH,       // depth
    DEPTH_RANGE,       // near, plane, far
    DEPTH_DEFAULT,     // z
    RENDER_STATE_B,    // state (its low 4 bits), value (its low bit)
    RENDER_STATE_F,    // state, value
    RENDER_STATE_I,    // state, value
    RENDER_TARGET,     // odd: the render target made by the program; even: the screen
    COLOR,             // r, g, b
    ALPHA,             // a
    TEXT_TRANSFORM,    // scale x, scale y, angle
    TEXTBOX_WIDTH,     // width
    TEXT_ALIGN,        // flags
    RECT,              // x, y, w, h
    LINE,              // x0, y0, x1, y1
    BITMAP,            // which, x, y
    BITMAP_RS,         // which, x, y, rotation, scale
    SUB_BITMAP,        // which, x, y, sx, sy, sw, sh
    BITMAP_LINE,       // which, a (x, y), z (x, y), widths at a and z, colours at a and z (r, g, b, a)
    TEXT,              // font, x, y, text
    MEASURE_TEXT,      // font, text (its size, width and height)
    KIND_COUNT
};

// 'i' an int32, 'f' a float, 'b' a byte, 's' a text to its NUL (or to the input's end).
constexpr const char *kArgs[KIND_COUNT] = {
    "iiii", "", "fff", "f", "ff", "ffffffffffffffff", "", "i", "i", "fff", "f", "fff", "f", "ib", "if",
    "ii", "b", "fff", "f", "fff", "i", "i", "ffff", "ffff", "bff", "bffff", "bffffff", "bffffffffffffff",
    "bffs", "bs",
};

// An input of operations, built call by call.
class Writer {
public:
    Writer &Op(Kind kind)
    {
        bytes_ += (char)kind;
        return *this;
    }
    Writer &I(int32_t v) { return Raw(&v, sizeof v); }
    Writer &F(float v) { return Raw(&v, sizeof v); }
    Writer &B(uint8_t v) { return Raw(&v, 1); }
    Writer &S(const char *text) { return Raw(text, strlen(text) + 1); }
    const std::string &Bytes() const { return bytes_; }

private:
    Writer &Raw(const void *p, size_t n)
    {
        bytes_.append((const char *)p, n);
        return *this;
    }
    std::string bytes_;
};

}  // namespace drawops

#endif
