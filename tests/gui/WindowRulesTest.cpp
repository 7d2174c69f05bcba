// The field and filter rules on their own; the window's use of them is
// exercised through the widgets in TForm1Test.

#include "GuiTestRegistry.h"

#include "gui/VclDialogs.h"
#include "gui/WindowArguments.h"
#include "gui/WindowRules.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>
#include <string>

namespace orbiscribe {
namespace {

// Names the failing input in a message. The view's data is read as a C string, so the text must
// end in a null, as the literals in the tables here do.
QByteArray describe(std::string_view text) { return QByteArray("text \"") + text.data() + "\""; }

} // namespace

// The rules are plain functions from text to value, so most tests are tables of inputs and
// expected results run through one loop. An empty optional in a table means that the input is
// refused, or for the command line that the window should open.
class WindowRulesTest : public QObject {
    Q_OBJECT

private slots:
    void realFieldValueReadsLikeStrtod()
    {
        // The number is read from the front and what follows it is ignored; zero counts as no
        // value.
        struct Case {
            std::string_view text;
            std::optional<float> value;
        };
        // The two cases near FLT_MAX lie on either side of a rounding limit. The largest float is
        // about 3.40282347e38, and from about 3.40282357e38 up a number rounds to infinity, so one
        // text gives FLT_MAX and the other is refused.
        const Case cases[] = {
            {"0.05", 0.05f},
            {" \t\n-0.1", -0.1f},
            {"+.5", 0.5f},
            {"5.", 5.0f},
            {"0.2abc", 0.2f},
            {"2e", 2.0f},          // an exponent needs a digit
            {"2e+x", 2.0f},
            {"-2E+2", -200.0f},
            {"1,5", 1.0f},         // "," is never a decimal point
            {"0x10", std::nullopt}, // hexadecimal reads as 0
            {"1e-50", std::nullopt}, // rounds to 0 as a float
            {"0", std::nullopt},
            {"-0.0", std::nullopt},
            {"", std::nullopt},
            {".", std::nullopt},
            {"-", std::nullopt},
            {"e5", std::nullopt},
            {"inf", std::nullopt},
            {"nan", std::nullopt},
            {"3.4028235e38", FLT_MAX},     // rounds down to the largest float
            {"-3.40282357e38", std::nullopt}, // rounds to infinity
            {"1e39", std::nullopt},
            {"1e400", std::nullopt},       // beyond double as well
            {"1e-40", 1e-40f},             // a subnormal float is a value
        };
        for (const Case& c : cases) {
            const std::optional<float> value = realFieldValue(c.text);
            // Whether there is a value is compared first, so that the exact comparison below reads
            // two present values. Equality is right here: the text must give the nearest float,
            // not one close to it.
            QVERIFY2(value.has_value() == c.value.has_value(), describe(c.text));
            if (value)
                QVERIFY2(*value == *c.value, describe(c.text) + " gave " + QByteArray::number(*value));
        }
    }

    void fieldTextsArePrintfFormats()
    {
        // The texts match printf's %g: six significant digits, trailing zeros dropped, and an
        // exponent below 1e-4 or from 1e6 on. So 0.05 stays as it is, while 1e-5 becomes "1e-05".
        QCOMPARE(realFieldText(0.05f), std::string("0.05"));
        QCOMPARE(realFieldText(-0.1f), std::string("-0.1"));
        QCOMPARE(realFieldText(1.23456789f), std::string("1.23457"));
        QCOMPARE(realFieldText(123456789.0f), std::string("1.23457e+08"));
        QCOMPARE(realFieldText(1e-5f), std::string("1e-05"));
        QCOMPARE(realFieldText(FLT_MAX), std::string("3.40282e+38"));
        QCOMPARE(integerFieldText(100), std::string("100"));
    }

    void upDownTakesOnlyWholeNumbersInRange()
    {
        // Unlike realFieldValue, the whole text must be a number, apart from blanks around it:
        // "4x" is refused, not read as 4.
        struct Case {
            std::string_view text;
            std::optional<int> value;
        };
        const Case cases[] = {
            {"42", 42},     {" 7 ", 7},          {"+9", 9},          {"1", 1},
            {"100", 100},   {"0", std::nullopt}, {"101", std::nullopt},
            {"-3", std::nullopt}, {"4.0", std::nullopt}, {"4x", std::nullopt},
            {"", std::nullopt},   {"+", std::nullopt},   {"99999999999", std::nullopt},
        };
        for (const Case& c : cases) {
            // The range 1 to 100 includes both ends. A value beyond int, such as 99999999999, is
            // refused and not wrapped round or clamped to 100.
            const std::optional<int> value = upDownTextValue(c.text, 1, 100);
            QVERIFY2(value == c.value, describe(c.text));
        }
    }

    // --help and --version are answered before any window exists; anything
    // else opens the window. The version is the one CMake's project() holds.
    void helpAndVersionNeedNoWindow()
    {
        struct Case {
            std::vector<const char*> argv;
            std::optional<int> exitCode;
            std::string outStart;
        };
        // The value after "-platform" is passed over and the search goes on, while "--" ends the
        // options.
        const Case cases[] = {
            {{"orbiscribe", "--version"}, 0, std::string("orbiscribe ") + ORBISCRIBE_PROJECT_VERSION + "\n"},
            {{"orbiscribe", "-platform", "offscreen", "--help"}, 0, "Usage: orbiscribe [FILE]"},
            {{"orbiscribe", "-h"}, 0, "Usage: orbiscribe [FILE]"},
            {{"orbiscribe"}, std::nullopt, ""},
            {{"orbiscribe", "water.mno"}, std::nullopt, ""},
            {{"orbiscribe", "--", "--version"}, std::nullopt, ""}, // a file named --version
        };
        for (const Case& c : cases) {
            std::ostringstream out;
            const std::optional<int> exitCode =
                answerInformationRequest(static_cast<int>(c.argv.size()), c.argv.data(), out);
            // The last argument names the failing case in the messages.
            const QByteArray where = QByteArray(c.argv.back());
            QVERIFY2(exitCode == c.exitCode, where);
            QVERIFY2(out.str().starts_with(c.outStart), where + ": " + QByteArray::fromStdString(out.str()));
            // Any text starts with an empty string, so the check above proves nothing for these
            // cases; that nothing was printed needs its own test.
            if (c.outStart.empty())
                QVERIFY2(out.str().empty(), where);
        }
        std::ostringstream help;
        const char* const helpArgv[] = {"orbiscribe", "--help"};
        answerInformationRequest(2, helpArgv, help);
        // The help text must mention each option that is answered without a window.
        for (const char* option : {"--help", "--version", "-h"})
            QVERIFY2(help.str().find(option) != std::string::npos, option);
    }

    void dialogFiltersBecomeQtNameFilters()
    {
        // Descriptions and patterns alternate between the bars, so four parts make two filters. A
        // description that already shows its pattern is not given it twice.
        const auto filters =
            vcl::parseFilter("POV-Ray Scene File (*.pov)|*.pov|LScript (*.ls)|*.ls");
        QCOMPARE(filters.size(), std::size_t{2});
        QCOMPARE(vcl::qtNameFilter(filters[0]), std::string("POV-Ray Scene File (*.pov)"));
        QCOMPARE(vcl::qtNameFilter(filters[1]), std::string("LScript (*.ls)"));
        // A description without its patterns gets them; ";" separates patterns.
        const auto bare = vcl::parseFilter("Scenes|*.pov;*.ls|Dangling");
        // "Dangling" has no patterns after it and is dropped, which leaves one filter.
        QCOMPARE(bare.size(), std::size_t{1});
        QCOMPARE(vcl::qtNameFilter(bare[0]), std::string("Scenes (*.pov *.ls)"));
    }
};

// Stands inside the namespace because it names the class without qualification.
ORBISCRIBE_GUI_TEST(WindowRulesTest)

} // namespace orbiscribe

#include "WindowRulesTest.moc"
