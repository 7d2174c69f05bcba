/*
 * Checks on real files how a text writer replaces its output and when two names mean one file.
 * Each test starts in a folder of its own holding one scene with known bytes, and the folder is
 * removed afterwards. The tests write through a temporary file or in place, then read the bytes
 * back and list the folder, so that a leftover temporary file shows up as an extra name.
 */
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/SameFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    // Binary mode keeps each carriage return, which the line-ending checks compare byte for byte.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("orbiscribe-writer-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        scene = (dir / "scene.pov").string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // test opens the file.
        std::ofstream(scene, std::ios::binary) << "earlier scene";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every name in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        // A directory iterator promises no order, and the tests compare whole lists.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
    std::string scene;
};

TEST_F(TextFileWriterTest, ATemporaryFileReplacesTheOutputOnlyWhenComplete)
{
    ::chmod(scene.c_str(), 0640);
    TextFileWriter writer(scene, OutputWriting::ThroughTemporaryFile);
    ASSERT_TRUE(writer.isOpen());
    const fs::path temporary = writer.temporaryPath();
    // A rename can replace a file in one step only within one file system, hence the same folder.
    EXPECT_EQ(temporary.parent_path(), dir);
    EXPECT_EQ(temporary.filename().string().rfind(".scene.pov.", 0), 0u) << temporary;
    writer.stream() << "new\nscene\n";
    // Flushed first, so that the unchanged scene below cannot be put down to text still waiting in
    // the stream.
    writer.stream().flush();
    EXPECT_EQ(readFile(scene), "earlier scene");

    EXPECT_TRUE(writer.close());
    EXPECT_EQ(readFile(scene), "new\r\nscene\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"scene.pov"});
    // The new scene has the 0640 set on the earlier one at the start.
    EXPECT_EQ(fs::status(scene).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(TextFileWriterTest, AnAbandonedOrUnwoundTemporaryFileLeavesTheEarlierOne)
{
    {
        TextFileWriter writer(scene, OutputWriting::ThroughTemporaryFile);
        writer.stream() << "half a scene";
        writer.abandon();
        EXPECT_EQ(writer.temporaryPath(), "");
    }
    EXPECT_EQ(readFile(scene), "earlier scene");
    EXPECT_EQ(names(), std::vector<std::string>{"scene.pov"});

    // Neither close() nor abandon() is reached here: unwinding destroys the writer, and that alone
    // must discard the half scene.
    EXPECT_THROW(
        {
            TextFileWriter writer(scene, OutputWriting::ThroughTemporaryFile);
            writer.stream() << "half a scene";
            throw std::runtime_error("out of memory");
        },
        std::runtime_error);
    EXPECT_EQ(readFile(scene), "earlier scene");
    EXPECT_EQ(names(), std::vector<std::string>{"scene.pov"});

    // Written in place, the half scene stays, as it always has.
    {
        TextFileWriter writer(scene, OutputWriting::InPlace);
        writer.stream() << "half a scene";
        writer.abandon();
    }
    EXPECT_EQ(readFile(scene), "half a scene");
}

TEST_F(TextFileWriterTest, ALinkIsFollowedAndADeviceWrittenInPlace)
{
    const std::string link = (dir / "link.pov").string();
    fs::create_symlink(scene, link);
    {
        TextFileWriter writer(link, OutputWriting::ThroughTemporaryFile);
        writer.stream() << "through the link\n";
        EXPECT_TRUE(writer.close());
    }
    // The text goes to the link's target; a rename onto the link's own name would have left a
    // plain file here.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(scene), "through the link\r\n");

    // A device must not be replaced by a regular file, so the writer reports no temporary path
    // even though one was asked for.
    TextFileWriter device("/dev/null", OutputWriting::ThroughTemporaryFile);
    EXPECT_EQ(device.temporaryPath(), "");
    device.stream() << "nothing";
    EXPECT_TRUE(device.close());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    TextFileWriter missingFolder((dir / "no-such-folder" / "scene.pov").string(), OutputWriting::ThroughTemporaryFile);
    EXPECT_FALSE(missingFolder.isOpen());
    TextFileWriter folder(dir.string(), OutputWriting::ThroughTemporaryFile);
    EXPECT_FALSE(folder.isOpen());
    // The two failed openings left nothing behind in the folder either.
    EXPECT_EQ(names(), (std::vector<std::string>{"link.pov", "scene.pov"}));
}

TEST_F(TextFileWriterTest, SameFileComparesFilesNotNames)
{
    const std::string other = (dir / "other.mno").string();
    std::ofstream(other) << "x";
    fs::create_symlink(scene, dir / "symbolic.pov");
    fs::create_hard_link(scene, dir / "hard.pov");
    const fs::path cwd = fs::current_path();
    // The relative names below resolve against the working directory, which the whole process
    // shares. The loop uses EXPECT, not ASSERT, so a failed case still reaches the line that
    // restores it, before TearDown removes the folder.
    fs::current_path(dir);
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    // Two equal names of a missing file count as different, since there is no file to compare.
    const Case cases[] = {
        {scene, scene, true},
        {"./scene.pov", scene, true},
        {"../" + dir.filename().string() + "/scene.pov", "scene.pov", true},
        {"symbolic.pov", scene, true},
        {"hard.pov", scene, true},
        {other, scene, false},
        {"missing.pov", scene, false},
        {"missing.pov", "missing.pov", false},
        {"", scene, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        EXPECT_EQ(namesSameFile(c.first, c.second), c.same);
    }
    fs::current_path(cwd);
}

} // namespace
} // namespace orbiscribe
