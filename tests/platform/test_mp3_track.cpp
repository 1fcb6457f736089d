// Music tracks from hostile files: a tag or junk that declares far more than the file
// holds is refused for what the file is, within a small address-space allowance (the
// decoder once reserved every byte a tag declared: 256 MB for a file of 30 bytes).
#include "platform/audio_core.h"
#include "tests/support/address_space_cap.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

std::string WriteTemp(const Bytes &bytes)
{
    char name[] = "/tmp/orvex-mp3-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return "";
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    return name;
}

// An ID3v2 tag whose size field (7 bits a byte) declares `size7` in each of its four bytes.
Bytes TagDeclaring(unsigned char version, unsigned char size7)
{
    Bytes b = {'I', 'D', '3', version, 0, 0, size7, size7, size7, size7};
    const char frame[] = "TIT2\0\0\0\x10\0\0\x03" "abc";
    b.insert(b.end(), frame, frame + sizeof frame - 1);
    return b;
}

TEST(Mp3Track, DeclaredLengthsPastTheFileAreRefusedInLittleMemory)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    Bytes junk(20000, 0xFF);
    junk[0] = 0;
    Case cases[] = {
        {"an ID3v2.4 tag declaring 256 MB", TagDeclaring(4, 0x7F)},
        {"an ID3v2.3 tag declaring 256 MB", TagDeclaring(3, 0x7F)},
        {"an ID3v2.2 tag declaring 32 MB", TagDeclaring(2, 0x10)},
        {"20000 bytes of sync-like junk", junk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = WriteTemp(c.bytes);
        std::string error;
        {
            testsupport::AddressSpaceCap cap((size_t)64 << 20);
            EXPECT_EQ(ovdev::detail::OpenTrack(path, &error), nullptr);
        }
        // Refused for what the file is, not for memory it could not get.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("malloc"), std::string::npos) << error;
        EXPECT_EQ(error.find("memory"), std::string::npos) << error;
        unlink(path.c_str());
    }
}

}  // namespace
