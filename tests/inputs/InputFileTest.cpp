/*
 * Checks that readInputFile returns a file's bytes unchanged, or else a problem code, an exact
 * message and no text. Each test works in its own temporary folder, where the fixture's write puts
 * the input. The cases cover regular files, paths that are not files, NUL bytes, the size limit
 * and FIFOs, which need a writer thread beside the reader.
 */
#include "inputs/InputFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder, made before the body and removed with its contents afterwards.
class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep parallel runs and neighbouring tests apart.
        dir = fs::temp_directory_path() / ("orbiscribe-inputs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the full path. Binary mode stores CR LF and NUL bytes as given, and the temporary
    // stream is closed before the path is handed on.
    std::string write(const char* name, const std::string& contents) const
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    fs::path dir;
};

TEST_F(InputFileTest, ReadsARegularFileWhole)
{
    // Mixed line endings must survive, and the long line makes the file too big for a small
    // buffer.
    const std::string text = "line 1\r\nline 2\n" + std::string(200000, 'x') + "\n";
    const InputFileText file = readInputFile(write("out.mno", text));
    EXPECT_TRUE(file.ok());
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.text, text);
}

TEST_F(InputFileTest, RefusesWhatIsNotAFileBeforeReadingIt)
{
    // A listening socket: opening it would fail, a device may never end.
    const std::string socketPath = (dir / "socket").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating zero, which the zeroed address already holds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        InputFileProblem problem;
        std::string message;
    };
    const std::string missing = (dir / "missing.mno").string();
    const Case cases[] = {
        {dir.string(), InputFileProblem::NotAFile, dir.string() + " is a directory, not a file."},
        {"/dev/zero", InputFileProblem::NotAFile, "/dev/zero is a device, not a file."},
        {socketPath, InputFileProblem::NotAFile, socketPath + " is a socket, not a file."},
        {missing, InputFileProblem::CannotOpen, "Cannot open " + missing + ": No such file or directory."},
        {"", InputFileProblem::CannotOpen, "Cannot open : No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const InputFileText file = readInputFile(c.path);
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.problem, c.problem);
        EXPECT_EQ(file.error, c.message);
        EXPECT_EQ(file.text, "");
    }
    ::close(listener);
}

TEST_F(InputFileTest, NulByteIsRefusedWithItsLine)
{
    // The explicit length of 21 carries the string past its NUL; without it the text would end at
    // "thi".
    const std::string path = write("binary.mno", std::string("first\nsecond\r\nthi\0rd\n", 21));
    const InputFileText file = readInputFile(path);
    EXPECT_EQ(file.problem, InputFileProblem::BinaryContent);
    EXPECT_EQ(file.error, path + " holds binary data (a NUL byte on line 3), not text.");

    // Far into a file, beyond the first chunk read.
    const std::string late = write("late.mno", std::string(100000, '\n') + '\0');
    EXPECT_EQ(readInputFile(late).error, late + " holds binary data (a NUL byte on line 100001), not text.");
}

TEST_F(InputFileTest, AFileOverTheLimitIsRefusedByItsSize)
{
    const std::string path = write("big.mno", std::string(2048, 'x'));
    // The limit is inclusive: 2048 bytes pass at 2048 and fail at 2047.
    EXPECT_TRUE(readInputFile(path, 2048).ok());
    const InputFileText file = readInputFile(path, 2047);
    EXPECT_EQ(file.problem, InputFileProblem::TooLarge);
    EXPECT_EQ(file.error, path + " is larger than 2047 bytes, the limit for an input file.");
    EXPECT_EQ(readInputFile(path, std::uint64_t{1} << 20).error, "");
    EXPECT_EQ(readInputFile(path, 1024).error, path + " is larger than 1024 bytes, the limit for an input file.");
    EXPECT_EQ(maxInputBytes, std::uint64_t{2} * 1024 * 1024 * 1024);
}

// A FIFO is read (process substitution is a real use), but only up to the limit:
// the writer here would go on for ever.
TEST_F(InputFileTest, AFifoIsReadUpToTheLimit)
{
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, so the writer needs its own thread.
    std::thread finiteWriter([&] { std::ofstream(fifo, std::ios::binary) << "from a pipe\n"; });
    const InputFileText finite = readInputFile(fifo);
    finiteWriter.join();
    EXPECT_TRUE(finite.ok()) << finite.error;
    EXPECT_EQ(finite.text, "from a pipe\n");

    // Writes until the reader closes its end, so the join below returns only if the reader stops
    // at the limit.
    std::thread endlessWriter([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string chunk(4096, 'y');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd); // the reader has gone: the write failed with EPIPE
    });
    ::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE has to be ignored by the time this read ends: its default action would kill the
    // whole test process instead of letting write fail.
    const InputFileText endless = readInputFile(fifo, 1 << 20);
    endlessWriter.join();
    EXPECT_EQ(endless.problem, InputFileProblem::TooLarge);
    // A limit of 1 << 20 is worded as 1 MiB, whereas 1024 and 2047 are given in bytes.
    EXPECT_EQ(endless.error, fifo + " is larger than 1 MiB, the limit for an input file.");
}

} // namespace
} // namespace orbiscribe
