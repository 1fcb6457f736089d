// Whole numbers stored in bytes: little-endian, as the engine's binary files keep them (the
// sounds' headers, the bitmap sequences and run-length images, TGA headers, package
// archives), and big-endian, as PNG chunks and JPEG segments keep them: read and written a
// byte at a time, whatever the machine's own order. The one reader of each.
//
// Inline and pure: any thread.
#ifndef NBYTES_H
#define NBYTES_H

#include <stdint.h>

// The 16-bit number at p.
inline uint16_t Le16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// The 32-bit number at p.
inline uint32_t Le32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The 32-bit number at p, in two's complement.
inline int32_t LeInt32(const uint8_t *p)
{
    return (int32_t)Le32(p);
}

// The big-endian 16-bit number at p.
inline uint16_t Be16(const uint8_t *p)
{
    return (uint16_t)((p[0] << 8) | p[1]);
}

// The big-endian 32-bit number at p.
inline uint32_t Be32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

// Writes u at p.
inline void PutLe32(uint8_t *p, uint32_t u)
{
    p[0] = (uint8_t)u;
    p[1] = (uint8_t)(u >> 8);
    p[2] = (uint8_t)(u >> 16);
    p[3] = (uint8_t)(u >> 24);
}

#endif
