/*
 * Runs the built game binary as a child process and judges it from outside, by exit status and by
 * the screenshot file. The first test starts a virtual display before spawning, since the child
 * finds it through the DISPLAY variable in the environ it is handed. It then decodes the PNG
 * without an image library: BigEndian reads chunk lengths and header fields, StoredPngRows joins
 * the raw rows, and the test counts pixels unlike the first. The second test needs no display and
 * expects a refusal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/VirtualDisplay.h"

extern char** environ;

namespace {

// The caller ensures that four bytes exist from at. Casting through unsigned char stops bytes of
// 0x80 and above from sign-extending; 00 00 05 00 gives 1280.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The pixel rows of a PNG as the game writes it: one IDAT of stored deflate blocks.
std::string StoredPngRows(const std::string& png) {
    std::string rows;
    // Chunks begin after the 8-byte PNG signature.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const std::uint32_t length = BigEndian(png, at);
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            std::size_t block = at + 8 + 2;  // After the zlib header.
            bool last = false;
            while (!last && block + 5 <= at + 8 + length) {
                // A stored block has a 5-byte header: a byte whose lowest bit marks the last
                // block, a little-endian 16-bit size and that size's complement. One block holds
                // at most 65535 bytes, so a full frame spans many.
                last = (png[block] & 1) != 0;
                const std::size_t size = static_cast<unsigned char>(png[block + 1]) |
                                         (static_cast<unsigned char>(png[block + 2]) << 8);
                rows.append(png, block + 5, size);
                block += 5 + size;
            }
        }
        // Besides its data, a chunk has 4 bytes each of length, type and checksum.
        at += 12 + length;
    }
    return rows;
}

// The game itself, in a window on a virtual display: --screenshot writes its last frame.
TEST(GameWindow, ScreenshotOptionWritesTheLastFrame) {
    VirtualDisplay display;
    START_VIRTUAL_DISPLAY(display);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("renovation_game_shot_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string shot = (folder / "shot.png").string();
    const std::string data = (folder / "data").string();
    std::vector<std::string> args = {RENOVATION_GAME_BINARY, "--frames", "120", "--data-dir", data,
                                     "--screenshot",         shot};
    // The pointers refer into the strings of args, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, RENOVATION_GAME_BINARY, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(shot, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    // Cleanup comes before the content checks, so a failed ASSERT leaves no folder behind.
    in.close();
    std::filesystem::remove_all(folder);
    // Signature (8) plus the whole IHDR chunk (25), which keeps the reads at 16 and 20 in bounds.
    ASSERT_GT(png.size(), 33U);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(png, 16), 1280U);
    EXPECT_EQ(BigEndian(png, 20), 720U);
    // The frame shows something: not every pixel is the first one.
    const std::string rows = StoredPngRows(png);
    // Each row is a filter byte and 1280 four-byte pixels, 5121 bytes in all. The loop's offsets
    // rely on this size.
    ASSERT_EQ(rows.size(), 720U * (1 + 1280 * 4));
    int differing = 0;
    for (std::size_t row = 0; row < 720; ++row) {
        for (std::size_t x = 0; x < 1280; ++x) {
            // Row 1, x 0 lies at 5121 + 1 = 5122. Only the three colour bytes are compared, not
            // the fourth.
            const std::size_t at = row * (1 + 1280 * 4) + 1 + x * 4;
            if (rows.compare(at, 3, rows, 1, 3) != 0) {
                ++differing;
            }
        }
    }
    EXPECT_GT(differing, 200);
}

TEST(GameWindow, ScreenshotWithoutTheWindowIsAUsageError) {
    std::vector<std::string> args = {RENOVATION_GAME_BINARY, "--headless", "--screenshot",
                                     "shot.png"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, RENOVATION_GAME_BINARY, &actions, nullptr, argv.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // The relative name resolves in the working directory the child inherited from the test.
    EXPECT_FALSE(std::filesystem::exists("shot.png"));
}

}  // namespace
