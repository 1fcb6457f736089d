// The settings block and its file "user/config.dat": defaults, the header check, short
// files, the byte layout and the round trip through the engine's file calls.
#include "game/settings.h"

#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "game/scape.h"

#include "tests/app/services/data_fixture.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using datatest::CountMessages;

class SettingsTest : public datatest::DataTest {
protected:
    // Every test starts from the default block. The file name is written into buf, limited to 511
    // characters.
    void SetUp() override
    {
        DataTest::SetUp();
        ScapeConfigDefaults(&config);
        name = ScapeConfigFileName(buf, 511);
    }
    // Writes the native file behind "user://user/config.dat".
    void WriteConfigFile(const std::string &bytes)
    {
        std::string path = UserPath("user");
        ASSERT_EQ(testsupport::MakeFolders(path), "");
        ASSERT_TRUE(WriteNative(path + "/config.dat", bytes));
    }
    // A 148-byte file: the header's eight bytes, then the fields.
    static std::string FileBytes(const char header[8], int32_t a, int32_t b, uint8_t calibration, uint8_t keep)
    {
        // Fields are stored little-endian: a at bytes 8-11, b at 12-15, calibration at 16, keep at
        // 18, and every other byte zero. For example, a = 0x01020304 is stored as 04 03 02 01.
        std::string bytes(148, '\0');
        memcpy(&bytes[0], header, 8);
        for (int i = 0; i < 4; i++) {
            bytes[8 + i] = (char)(((uint32_t)a >> (8 * i)) & 0xff);
            bytes[12 + i] = (char)(((uint32_t)b >> (8 * i)) & 0xff);
        }
        bytes[16] = (char)calibration;
        bytes[18] = (char)keep;
        return bytes;
    }
    ScapeConfig config;
    char buf[512];
    const char *name = nullptr;
};

TEST_F(SettingsTest, FileNameIsTheUserPath)
{
    EXPECT_STREQ(name, "user://user/config.dat");
}

TEST_F(SettingsTest, DefaultsKeepTheCameraAndNothingElse)
{
    EXPECT_EQ(config.keep_camera, 1);
    EXPECT_EQ(config.joystick_mode_a, 0);
    EXPECT_EQ(config.joystick_mode_b, 0);
    EXPECT_EQ(config.use_calibration, 0);
    // Without a file the block stays as it is, silently.
    EXPECT_FALSE(ReadScapeConfig(name, &config));
    EXPECT_EQ(config.keep_camera, 1);
    EXPECT_EQ(CountMessages("Incompatible config header.\n"), 0);
}

struct HeaderCase {
    const char *label;
    char header[8];
    bool accepted;
};

// The accepted cases show "CONF-2" matched without regard to case, with a NUL required at byte 6
// and any value allowed at byte 7. A different version, a missing NUL, all zeros or a bare prefix
// are rejected.
const HeaderCase kHeaderCases[] = {
    {"exact", {'C', 'O', 'N', 'F', '-', '2', '\0', 'x'}, true},
    {"lower case", {'c', 'o', 'n', 'f', '-', '2', '\0', '\0'}, true},
    {"mixed case", {'c', 'O', 'n', 'F', '-', '2', '\0', '\x7f'}, true},
    {"other version", {'C', 'O', 'N', 'F', '-', '3', '\0', '\0'}, false},
    {"no terminator", {'C', 'O', 'N', 'F', '-', '2', 'X', 'Y'}, false},
    {"eight bytes without NUL", {'C', 'O', 'N', 'F', 'I', 'G', 'U', 'R'}, false},
    {"empty", {'\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0'}, false},
    {"prefix only", {'C', 'O', 'N', 'F', '\0', '\0', '\0', '\0'}, false},
};

TEST_F(SettingsTest, HeaderTable)
{
    for (const HeaderCase &c : kHeaderCases) {
        SCOPED_TRACE(c.label);
        datatest::ClearMessages();
        ScapeConfigDefaults(&config);
        // Values 2, 3, 1 and 0 differ from the defaults in every checked field, so an accepted
        // read is visible in each one.
        WriteConfigFile(FileBytes(c.header, 2, 3, 1, 0));
        EXPECT_EQ(ReadScapeConfig(name, &config), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(config.joystick_mode_a, 2);
            EXPECT_EQ(config.joystick_mode_b, 3);
            EXPECT_EQ(config.use_calibration, 1);
            EXPECT_EQ(config.keep_camera, 0);
            EXPECT_EQ(memcmp(config.header, c.header, 8), 0);  // the header is read too
            EXPECT_EQ(CountMessages("Incompatible config header.\n"), 0);
        } else {
            // A rejected header leaves the defaults in place and logs exactly one message.
            EXPECT_EQ(config.keep_camera, 1);
            EXPECT_EQ(config.joystick_mode_a, 0);
            EXPECT_EQ(CountMessages("Incompatible config header.\n"), 1) << datatest::Dump();
        }
    }
}

TEST_F(SettingsTest, ShortFilesOverwriteOnlyTheBytesTheyHold)
{
    const char header[8] = {'C', 'O', 'N', 'F', '-', '2', '\0', '\0'};
    // For the cut files: 7 bytes hold the header and its NUL, so the read is accepted. 10 bytes
    // hold 04 03 of the first word, giving 0x0304. 17 bytes stop before byte 18, so keep_camera
    // stays at its default of 1.
    std::string full = FileBytes(header, 0x01020304, -7, 1, 0);
    struct {
        size_t length;
        bool accepted;
        int32_t a, b;
        uint8_t keep;
    } cases[] = {
        {0, false, 0, 0, 1},                // empty file: no header
        {5, false, 0, 0, 1},                // header cut inside the six characters
        {7, true, 0, 0, 1},                 // header and NUL only
        {10, true, 0x0304, 0, 1},           // half of the first word
        {17, true, 0x01020304, -7, 1},      // up to the calibration byte
        {148, true, 0x01020304, -7, 0},     // whole block
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        // The block is reset before each case, so fields the file does not reach show their
        // defaults.
        ScapeConfigDefaults(&config);
        WriteConfigFile(full.substr(0, c.length));
        EXPECT_EQ(ReadScapeConfig(name, &config), c.accepted);
        EXPECT_EQ(config.joystick_mode_a, c.a);
        EXPECT_EQ(config.joystick_mode_b, c.b);
        EXPECT_EQ(config.keep_camera, c.keep);
    }
}

TEST_F(SettingsTest, LongerFileReadsOnlyTheBlock)
{
    const char header[8] = {'C', 'O', 'N', 'F', '-', '2', '\0', '\0'};
    // The block is 148 bytes, so only its fields are read. unused_19 begins at byte 19, so index
    // 128 is byte 147, the block's last byte, which is zero in the file, while the 0xff filler
    // starts after it.
    WriteConfigFile(FileBytes(header, 3, 2, 0, 1) + std::string(100, '\xff'));
    ASSERT_TRUE(ReadScapeConfig(name, &config));
    EXPECT_EQ(config.joystick_mode_a, 3);
    EXPECT_EQ(config.unused_19[128], 0);
}

TEST_F(SettingsTest, WriteCreatesTheFolderAndReadsBack)
{
    config.joystick_mode_a = 3;
    config.joystick_mode_b = -123456;
    config.use_calibration = 1;
    config.keep_camera = 0;
    config.unused_19[0] = 0x5a;
    // Writing also stores "CONF-2" and its NUL in config.header, which the following memcmp
    // checks.
    ASSERT_TRUE(WriteScapeConfig(name, &config));
    EXPECT_EQ(memcmp(config.header, "CONF-2", 7), 0);

    std::string bytes = ReadNative(UserPath("user/config.dat"));
    ASSERT_EQ(bytes.size(), 148u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("CONF-2\0", 7));
    EXPECT_EQ((uint8_t)bytes[8], 3);
    EXPECT_EQ((uint8_t)bytes[18], 0);
    EXPECT_EQ((uint8_t)bytes[19], 0x5a);

    ScapeConfig back;
    ScapeConfigDefaults(&back);
    ASSERT_TRUE(ReadScapeConfig(name, &back));
    EXPECT_EQ(back.joystick_mode_a, 3);
    EXPECT_EQ(back.joystick_mode_b, -123456);
    EXPECT_EQ(back.use_calibration, 1);
    EXPECT_EQ(back.keep_camera, 0);
    EXPECT_EQ(back.unused_19[0], 0x5a);
    // Comparing both blocks as bytes checks every field, not just the ones named above.
    uint8_t a[148], b[148];
    ScapeConfigToBytes(&config, a);
    ScapeConfigToBytes(&back, b);
    EXPECT_EQ(memcmp(a, b, 148), 0);
}

TEST_F(SettingsTest, BytesAreLittleEndianFields)
{
    // Written little-endian, 0x11223344 puts 0x44 at byte 8 and 0x11 at byte 11. The default
    // keep_camera of 1 lands at byte 18.
    config.joystick_mode_a = 0x11223344;
    uint8_t bytes[148];
    ScapeConfigToBytes(&config, bytes);
    EXPECT_EQ(bytes[8], 0x44);
    EXPECT_EQ(bytes[11], 0x11);
    EXPECT_EQ(bytes[18], 1);
    ScapeConfig back;
    ScapeConfigFromBytes(bytes, &back);
    EXPECT_EQ(back.joystick_mode_a, 0x11223344);
    EXPECT_EQ(back.keep_camera, 1);
}

// The world's own block through its two operations and the engine's name of the file.
TEST_F(SettingsTest, WorldReadsAndWritesItsBlock)
{
    // A fresh world starts with the default block, keep_camera 1. Its write and a second world's
    // read go through the same user file.
    Scape writer;
    EXPECT_EQ(writer.config.keep_camera, 1);
    writer.config.joystick_mode_b = 2;
    writer.config.keep_camera = 0;
    ASSERT_TRUE(writer.WriteConfig());
    EXPECT_TRUE(ExistsNative(UserPath("user/config.dat")));

    Scape reader;
    reader.ReadConfig();
    EXPECT_EQ(reader.config.joystick_mode_b, 2);
    EXPECT_EQ(reader.config.keep_camera, 0);

    // A damaged header leaves the block as it was.
    WriteConfigFile(std::string("CONF-9\0\0", 8) + std::string(140, '\x01'));
    reader.ReadConfig();
    EXPECT_EQ(reader.config.keep_camera, 0);
    EXPECT_EQ(reader.config.joystick_mode_a, 0);
    EXPECT_EQ(CountMessages("Incompatible config header.\n"), 1);
}

TEST_F(SettingsTest, IncompatibleFileIsKeptAsideBeforeWriting)
{
    const char other[8] = {'C', 'O', 'N', 'F', '-', '3', '\0', '\0'};
    std::string old = FileBytes(other, 9, 9, 1, 1);
    WriteConfigFile(old);
    // Writing over a file of another version first copies it to config.dat.bad, then writes a
    // CONF-2 block.
    ASSERT_TRUE(WriteScapeConfig(name, &config));
    EXPECT_EQ(ReadNative(UserPath("user/config.dat.bad")), old);
    EXPECT_EQ(ReadNative(UserPath("user/config.dat")).substr(0, 6), "CONF-2");
    // A compatible file is simply replaced.
    ASSERT_TRUE(WriteScapeConfig(name, &config));
    EXPECT_FALSE(ExistsNative(UserPath("user/config.dat.bad2")));
    EXPECT_EQ(CountMessages("The settings file '" + std::string(name) + "' is not of this version: kept aside as '" +
                            name + ".bad'.\n"),
              1);
}

// One whose copy cannot be kept (a folder where the copy goes) is left as it is: the
// write fails, told to the player as every failed save is. Once the way is clear the
// next write keeps the copy and writes the block.
TEST_F(SettingsTest, IncompatibleFileIsWrittenOverOnlyOnceItsCopyIsKept)
{
    const char other[8] = {'C', 'O', 'N', 'F', '-', '3', '\0', '\0'};
    std::string old = FileBytes(other, 9, 9, 1, 1);
    WriteConfigFile(old);
    // A folder at the copy's name keeps the copy from being made.
    ASSERT_EQ(mkdir(UserPath("user/config.dat.bad").c_str(), 0755), 0);
    // Clearing any earlier notice makes the one taken below come from this failed write.
    ResetFailedSaveNotice();
    EXPECT_FALSE(WriteScapeConfig(name, &config));
    EXPECT_EQ(ReadNative(UserPath("user/config.dat")), old);
    EXPECT_EQ(CountMessages("Unable to save '" + std::string(name) +
                            "': the damaged file it would replace could not be kept aside ('user://user/config.dat.bad' is a "
                            "folder in the way: Is a directory)\n"),
              1);
    std::string notice;
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_EQ(notice, "Your progress could not be saved: \"user/config.dat\" in the game's save folder cannot be "
                      "read or is damaged, and no copy of it could be kept: \"user/config.dat.bad\" is a folder in the "
                      "way (Is a directory). Remove it, then play on.");
    // With the folder gone, the same write keeps the copy and then writes the block.
    ASSERT_EQ(rmdir(UserPath("user/config.dat.bad").c_str()), 0);
    ASSERT_TRUE(WriteScapeConfig(name, &config));
    EXPECT_EQ(ReadNative(UserPath("user/config.dat.bad")), old);
    EXPECT_EQ(ReadNative(UserPath("user/config.dat")).substr(0, 6), "CONF-2");
}

}  // namespace
