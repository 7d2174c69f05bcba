#include "CliTestSupport.h"

#include "outputs/WebPageAssets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using namespace cli_testing;

class WebPageRun : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        if (!webPageAssets().available)
            GTEST_SKIP() << "built without the .html output";
    }
};

// The list's entries of a page, in order.
std::vector<std::string> listed(const std::string& page)
{
    std::vector<std::string> entries;
    const std::regex button("<button type=\"button\" data-orbital=\"[0-9]+\" aria-pressed=\"(true|false)\">([^<]*)</button>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), button); it != std::sregex_iterator(); ++it)
        entries.push_back(((*it)[1] == "true" ? "* " : "") + (*it)[2].str());
    return entries;
}

// The JSON text of one orbital's lobes (from "positive" to the end of its entry).
std::string lobesOf(const std::string& page, const std::string& label)
{
    const std::size_t entry = page.find("{\"label\":\"" + label + "\"");
    if (entry == std::string::npos)
        return {};
    const std::size_t lobes = page.find("\"positive\":", entry);
    return page.substr(lobes, page.find("}}", lobes) - lobes);
}

TEST_F(WebPageRun, ARunOfOrbitalsGoesIntoOnePage)
{
    const Transcript batch = run({water, "-q", "--mo", "homo-1..lumo+1", "--structure", "-o", path("water.html")});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(names(), std::vector<std::string>{"water.html"});
    const std::string page = readFile(path("water.html"));
    // Energy order, highest first, the HOMO shown first.
    const std::vector<std::string> entries = listed(page);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].starts_with("LUMO+1  (MO 6)  ")) << entries[0];
    EXPECT_TRUE(entries[1].starts_with("LUMO  (MO 5)  ")) << entries[1];
    EXPECT_TRUE(entries[2].starts_with("* HOMO  (MO 4)  ")) << entries[2];
    EXPECT_TRUE(entries[3].starts_with("HOMO-1  (MO 3)  ")) << entries[3];

    // Each orbital's lobes are those of its own page, at the picture's lattice.
    ASSERT_EQ(run({water, "-q", "--mo", "homo", "--structure", "-o", path("homo.html")}).exitCode, 0);
    const std::string alone = lobesOf(readFile(path("homo.html")), "HOMO");
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(lobesOf(page, "HOMO"), alone);
    ASSERT_EQ(run({water, "-q", "--mo", "homo", "--structure", "--scale", "4", "-o", path("coarse.html")}).exitCode, 0);
    EXPECT_NE(lobesOf(readFile(path("coarse.html")), "HOMO"), alone);
}

TEST_F(WebPageRun, ANameWithTheOrbitalWritesAPageForEach)
{
    ASSERT_EQ(run({water, "-q", "--mo", "4,5", "-o", path("p-{label}.html")}).exitCode, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"p-homo.html", "p-lumo.html"}));
    EXPECT_EQ(listed(readFile(path("p-lumo.html"))).size(), 1u);
}

// Both spin sets of a UHF run in one page, each with its own HOMO and LUMO;
// the numbers and energies are Psi4's (tests/data/gto/psi4/oh-tz-uhf/facts.txt:
// alpha HOMO 5 at -0.5556128322 and LUMO 6 at 0.1430364415 hartree, beta
// HOMO 4 at -0.5097115520 and LUMO 5 at 0.1129391640, times 27.211386 eV).
TEST_F(WebPageRun, BothSpinSetsOfAUhfRunInOnePage)
{
    const std::string oh = dataDir + "/gto/psi4/oh-tz-uhf/oh-tz-uhf.molden";
    const Transcript both = run({oh, "-q", "--mo", "homo,lumo", "--spin", "both", "-o", path("oh.html")});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(listed(readFile(path("oh.html"))),
              (std::vector<std::string>{"LUMO  (MO 6)  3.892 eV  alpha", "LUMO  (MO 5)  3.073 eV  beta",
                                        "HOMO  (MO 4)  -13.870 eV  beta", "* HOMO  (MO 5)  -15.119 eV  alpha"}));
    // Pictures name one file each, so both sets need a page; a closed-shell
    // run has one set only.
    const Transcript pictures = run({oh, "-q", "--mo", "homo", "--spin", "both", "-o", path("oh-{label}.png")});
    EXPECT_EQ(pictures.exitCode, 2) << pictures.err;
    EXPECT_NE(pictures.err.find("--spin both"), std::string::npos) << pictures.err;
    const Transcript closed = run({water, "-q", "--mo", "homo", "--spin", "both", "-o", path("water.html")});
    EXPECT_EQ(closed.exitCode, 1) << closed.err;
    EXPECT_NE(closed.err.find("is not a UHF run"), std::string::npos) << closed.err;
    EXPECT_EQ(names(), std::vector<std::string>{"oh.html"});
}

TEST_F(WebPageRun, OneBadOrbitalStopsTheRunBeforeThePageIsWritten)
{
    const Transcript bad = run({water, "-q", "--mo", "homo,60", "-o", path("water.html")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("Orbital 60"), std::string::npos) << bad.err;
    EXPECT_TRUE(names().empty());
}

} // namespace
} // namespace orbiscribe
