/*
 * Checks that text sent through a stream filter or a file writer comes out with a carriage return
 * before each line feed, and that failures to open or write are reported. The in-memory tests put
 * the filter between an ostream and a string buffer and compare what reaches the buffer. The file
 * tests work in a fresh temporary directory, close the writer first and only then read the raw
 * bytes back, since text may still be buffered until the close.
 */
#include "outputs/CrLfStreamBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path)
{
    // Binary mode rules out any line-end translation while reading. A file that cannot be opened
    // gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary directory, removed at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string.
        std::string name = (fs::temp_directory_path() / "orbiscribe-crlf-XXXXXX").string();
        if (mkdtemp(name.data()))
            path_ = name;
    }
    ~TemporaryDirectory()
    {
        // With an error code, a failed removal is not thrown out of the destructor.
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    // Empty when the directory could not be made; the tests assert on this before using it.
    fs::path path_;
};

struct LineEndCase {
    const char* input;
    const char* output;
};

constexpr LineEndCase lineEndCases[] = {
    {"", ""},
    {"no line end", "no line end"},
    {"a\nb\n", "a\r\nb\r\n"},
    {"\n", "\r\n"},
    {"\n\nx\n\n", "\r\n\r\nx\r\n\r\n"},
    {"#declare mo = mesh{}\n", "#declare mo = mesh{}\r\n"},
    // A carriage return of the writer's own is passed on as it is, as a
    // text-mode stream does.
    {"a\r\nb", "a\r\r\nb"},
};

TEST(CrLfStreamBuffer, EveryLineFeedBecomesCarriageReturnLineFeed)
{
    for (const LineEndCase& c : lineEndCases) {
        SCOPED_TRACE(c.input);
        const std::string input = c.input;

        // Whole runs of text (xsputn) ...
        std::stringbuf wholeTarget;
        // The target is compared without a flush, so the filter may hold nothing back.
        CrLfStreamBuffer wholeFilter(wholeTarget);
        std::ostream whole(&wholeFilter);
        whole << input;
        EXPECT_TRUE(whole.good());
        EXPECT_EQ(wholeTarget.str(), c.output);

        // ... and single characters (overflow) give the same bytes.
        std::stringbuf singleTarget;
        CrLfStreamBuffer singleFilter(singleTarget);
        std::ostream single(&singleFilter);
        for (char ch : input)
            single.put(ch);
        EXPECT_TRUE(single.good());
        EXPECT_EQ(singleTarget.str(), c.output);
    }
}

TEST(CrLfStreamBuffer, LongTextKeepsEveryCharacterInOrder)
{
    std::string input;
    std::string expected;
    for (int line = 0; line < 5000; ++line) {
        const std::string text = "line " + std::to_string(line) + std::string(static_cast<std::size_t>(line % 7), '.');
        input += text + "\n";
        expected += text + "\r\n";
    }
    std::stringbuf target;
    CrLfStreamBuffer filter(target);
    std::ostream out(&filter);
    // One call hands over all 63,885 characters with their 5000 line feeds.
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(target.str(), expected);
}

TEST(TextFileWriter, WritesCrLfLinesAndReplacesAnExistingFile)
{
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    const fs::path path = directory.path() / "scene.pov";
    {
        // The inner scope closes this file before the writer opens it. Its 59 bytes outnumber the
        // 20 written later, so a leftover tail would show.
        std::ofstream existing(path, std::ios::binary);
        existing << "an older and much longer file that must disappear entirely\n";
    }

    TextFileWriter writer(path.string());
    ASSERT_TRUE(writer.isOpen());
    writer.stream() << "first\n" << '\n' << "last";
    // The line feed that ends "last" arrives in a separate call, at the start of this run.
    writer.stream().write("\nend\n", 5);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(readBytes(path), "first\r\n\r\nlast\r\nend\r\n");
}

TEST(TextFileWriter, CreatesAMissingFile)
{
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    const fs::path path = directory.path() / "new.ls";

    TextFileWriter writer(path.string());
    ASSERT_TRUE(writer.isOpen());
    writer.stream() << "x\n";
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(readBytes(path), "x\r\n");
}

TEST(TextFileWriter, FileThatCannotBeOpenedIsReported)
{
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    TextFileWriter writer((directory.path() / "missing-folder" / "scene.pov").string());
    EXPECT_FALSE(writer.isOpen());
    // The stream can still be used after a failed open; it is in the failed state, so the text
    // below is dropped.
    EXPECT_TRUE(writer.stream().fail());
    writer.stream() << "lost\n";
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(fs::exists(directory.path() / "missing-folder"));
}

// /dev/full accepts the open but refuses every write: a short text fails
// only when it is flushed at the close, a long one already while writing.
TEST(TextFileWriter, CloseReportsAFailedWrite)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    // One line is 28 bytes with its carriage return, 20000 lines are 560,000. An early failure
    // must still be known at the close.
    for (const std::size_t lines : {std::size_t{1}, std::size_t{20000}}) {
        SCOPED_TRACE(lines);
        TextFileWriter writer("/dev/full");
        ASSERT_TRUE(writer.isOpen());
        for (std::size_t line = 0; line < lines; ++line)
            writer.stream() << "smooth_triangle{ <1,2,3> }\n";
        EXPECT_FALSE(writer.close());
    }
}

} // namespace
} // namespace orbiscribe
