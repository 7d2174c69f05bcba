// The lines of POV-Ray's report quoted in an error.
#include "outputs/PovRayRenderer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace orbiscribe {
namespace {

TEST(PovRayReport, QuotesTheLastRealLinesAndLeavesOutOverwrittenProgress)
{
    const std::string longLine(400, 'x');
    struct Case {
        std::string report;
        std::string quoted;
    };
    const Case cases[] = {
        {"a\nb\n", "\n  a\n  b"},
        {"a\r\nb\r\n", "\n  a\n  b"},
        // Text a lone carriage return ends is written over on a terminal.
        {"x\nRendered 1 of 9\rRendered 2 of 9\rRendered 9 of 9\ny\n", "\n  x\n  Rendered 9 of 9\n  y"},
        {"x\nRendered 1 of 9\rRendered 2 of 9\r", "\n  x"},
        {"1\n2\n3\n4\n5\n6\n7\n8", "\n  3\n  4\n  5\n  6\n  7\n  8"},
        {"\n  \nend  \n", "\n  end"},
        {longLine + "\n", "\n  " + longLine.substr(0, 300) + "..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report.substr(0, 60));
        std::istringstream in(c.report);
        EXPECT_EQ(quoteReportTail(in), c.quoted);
    }
    std::istringstream two("a\nb\nc\n");
    EXPECT_EQ(quoteReportTail(two, 2), "\n  b\n  c");
}

} // namespace
} // namespace orbiscribe
