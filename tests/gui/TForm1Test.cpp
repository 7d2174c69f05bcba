// The main window driven through its real widgets (offscreen): clicks, typing
// and focus changes, with the dialogs answered by a script and the message
// boxes recorded.

#include "GuiTestRegistry.h"
#include "ScriptedServices.h"

#include "conversion/ConversionJob.h"
#include "gui/TForm1.h"
#include "inputs/FrontierOrbitals.h"

#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using testing::accepted;
using testing::cancelled;
using testing::errorBox;
using testing::ShownMessage;
using testing::warningBox;

const std::string dataDirectory = ORBISCRIBE_TEST_DATA;
const std::string formaldehyde = dataDirectory + "/formaldehyde.mno";
const std::string parameters = dataDirectory + "/pm3r.txt";

// The name of the format the window will write ("pov", "ls"), or "" for none.
QString formatName(const ConversionSettings& settings)
{
    // Data and size go in together, so the conversion does not depend on a null byte after the
    // name.
    return settings.outputFormat ? QString::fromUtf8(settings.outputFormat->name.data(),
                                                     static_cast<qsizetype>(settings.outputFormat->name.size()))
                                 : QString();
}

// Binary mode keeps CR LF as it is on disk, which the header comparisons and the file size check
// below rely on. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the content is on disk
// before the window is told to read the file.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

QByteArray describe(const std::vector<ShownMessage>& messages)
{
    QByteArray text = "messages:";
    for (const ShownMessage& message : messages)
        text += " [" + QByteArray::fromStdString(message.title) + ": "
                + QByteArray::fromStdString(message.text) + "]";
    return text;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of
// its _data function, so a test starts with a new window, an empty script and no recorded
// messages. A test puts its dialog answers into dialogs_ in the order in which it will press the
// buttons, then compares boxes_ and the form's settings with what it expects.
class TForm1Test : public QObject {
    Q_OBJECT

    testing::ScriptedFileDialogs dialogs_;
    testing::RecordingMessageBoxes boxes_;
    // Declared after the two services it was built with, so it is destroyed before them. The form
    // keeps using the same objects: answers queued after init() still reach it.
    std::unique_ptr<TForm1> form_;
    QTemporaryDir temporary_;

    std::string temporaryPath(const char* name) const
    {
        return temporary_.filePath(QString::fromLatin1(name)).toStdString();
    }

    // Finds a field by its label text, as the data rows name it. A name other than the five tested
    // here gives the Scale field.
    vcl::TLabeledEdit& edit(const QString& name)
    {
        TForm1& f = *form_;
        if (name == "Threshold") return f.ThreshEdit;
        if (name == "Cutoff") return f.CutoffEdit;
        if (name == "Bond Length") return f.BondEdit;
        if (name == "MO Number") return f.MoEdit;
        if (name == "Accuracy") return f.LevelEdit;
        return f.ScaleEdit;
    }

    // The up-down that belongs to the integer field of that name; only MO Number, Accuracy and
    // Scale have one.
    vcl::TUpDown& upDown(const QString& name)
    {
        if (name == "MO Number") return form_->MoUpDown;
        if (name == "Accuracy") return form_->LevelUpDown;
        return form_->ScaleUpDown;
    }

    // The stored value behind a real-number field, read from the settings and not from the text,
    // so a test can tell what was taken in from what is shown.
    float setting(const QString& name) const
    {
        const ConversionSettings& s = form_->settings();
        return name == "Threshold" ? s.threshold : name == "Cutoff" ? s.cutoff : s.bondLength;
    }

    // Clicks into the field, replaces its text keystroke by keystroke.
    static void typeInto(vcl::TLabeledEdit& field, const QString& text)
    {
        // The click gives the field the focus, which the keystrokes and the later exit need. A
        // QVERIFY in a helper like this one records the failure but returns only from the helper,
        // not from the test that called it.
        QTest::mouseClick(&field, Qt::LeftButton);
        QVERIFY(field.hasFocus());
        field.selectAll();
        // Removing the old text is a change of its own. It also makes an empty text work, since
        // keyClicks() then sends nothing and the field stays cleared.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, text);
    }

    // Tab moves the focus on, and losing the focus is what makes a field rewrite its text from the
    // accepted value.
    static void leave(vcl::TLabeledEdit& field)
    {
        QTest::keyClick(&field, Qt::Key_Tab);
        QVERIFY(!field.hasFocus());
    }

    // Where the text cursor is drawn: left of the middle when the start shows.
    static int cursorX(const QLineEdit& field)
    {
        // QLineEdit scrolls a long text so that its cursor stays in view, so the cursor's x tells
        // which end of the text is showing.
        return field.inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    }

    static void press(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

    // The job runs on its own thread; the event loop goes on meanwhile and
    // delivers its calls (and its end) to the window.
    void waitForConversion()
    {
        // WaitForMoreEvents sleeps until something arrives instead of spinning. The loop therefore
        // relies on the end of the job reaching this thread as an event. With no job running it
        // returns at once.
        while (form_->conversionRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Presses Calculate and returns when the job is over. If the press starts no job, the wait
    // ends at once, so the same helper serves the runs that end in an error box.
    void calculate()
    {
        press(form_->CalcButton);
        waitForConversion();
    }

    // Waits until the job has walked its first layers.
    void waitForProgress()
    {
        // The loop also ends when the job does, because the bar may then be back at 0 and waiting
        // on it alone could last for ever. The check after the loop tells the two cases apart.
        while (form_->conversionRunning() && form_->ProgressBar.position() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY2(form_->conversionRunning(), "the job ended before it could be watched");
    }

    // Chooses the files for a long job (a fine lattice) and starts it.
    void startLongConversion(const std::string& scene)
    {
        // The parameter file is set directly, without its button, so that only two dialog answers
        // are needed. The scale of 60 against the usual 4 makes the job last long enough to be
        // observed between layers; a much smaller one could end before waitForProgress() sees it.
        TForm1& f = *form_;
        f.ParametersDialog.fileName = parameters;
        f.ScaleUpDown.setPosition(60);
        dialogs_.answers = {accepted(formaldehyde), accepted(scene)};
        press(f.InButton);
        press(f.OutButton);
        press(f.CalcButton);
        QVERIFY(f.conversionRunning());
    }

private slots:
    // Runs once for the class, and the folder is shared by its tests. File names must therefore
    // differ between tests, and missing.txt and missing.mno must not be created by one, since
    // others rely on their absence.
    void initTestCase() { QVERIFY(temporary_.isValid()); }

    void init()
    {
        // The script and the recorder are emptied before the new form is built, so nothing from an
        // earlier test can answer a dialog or count as a message of this one.
        dialogs_ = {};
        boxes_ = {};
        form_ = std::make_unique<TForm1>(dialogs_, boxes_);
        form_->show();
        // Keyboard focus is given only within an active window, so the tests of typing, Tab and
        // Enter would fail if they began earlier.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup()
    {
        // The form is already gone after the test that destroys it. Otherwise a job may still be
        // running, above all when a test stopped at a failed check, and it has to end before the
        // script is examined.
        if (form_)
            waitForConversion();
        // Both directions are checked: a dialog that opened without a prepared answer was counted
        // and cancelled, and an answer left over means that an expected dialog did not open.
        QCOMPARE(dialogs_.unanswered, 0);
        QVERIFY2(dialogs_.answers.empty(), "the script has answers left over");
        form_.reset();
    }

    void startsAsDesigned()
    {
        TForm1& f = *form_;
        QCOMPARE(f.windowTitle(), QString("Orbiscribe"));
        QCOMPARE(f.size(), QSize(267, 314));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(f.pos(), QPoint(0, 0));

        struct Place {
            QWidget* control;
            QWidget* parent;
            QRect rect;
        };
        // Each rectangle is x, y, width and height within the parent named beside it. An up-down
        // starts where its field ends: MoEdit covers 8 + 65 = 73, which is the left edge of
        // MoUpDown, and ScaleEdit covers 95 + 65 = 160, that of ScaleUpDown.
        const Place places[] = {
            {&f.InButton, &f, {6, 258, 75, 25}},
            {&f.OutButton, &f, {95, 258, 75, 25}},
            {&f.CalcButton, &f, {184, 258, 75, 25}},
            {&f.ProgressBar, &f, {8, 289, 251, 17}},
            {&f.MOPanel, &f, {8, 8, 251, 157}},
            {&f.StructurePanel, &f, {8, 171, 251, 81}},
            {&f.MoEdit, &f.MOPanel, {8, 24, 65, 21}},
            {&f.LevelUpDown, &f.MOPanel, {73, 117, 16, 21}},
            {&f.CutoffEdit, &f.MOPanel, {8, 75, 65, 21}},
            {&f.MoUpDown, &f.MOPanel, {73, 24, 16, 21}},
            {&f.ScaleUpDown, &f.MOPanel, {160, 117, 16, 21}},
            {&f.ThreshEdit, &f.MOPanel, {95, 75, 65, 21}},
            {&f.ParametersButton, &f.MOPanel, {166, 73, 75, 25}},
            {&f.LevelEdit, &f.MOPanel, {8, 117, 65, 21}},
            {&f.ScaleEdit, &f.MOPanel, {95, 117, 65, 21}},
            {&f.HOMOButton, &f.MOPanel, {102, 23, 36, 22}},
            {&f.LUMOButton, &f.MOPanel, {144, 23, 40, 22}},
            {&f.StructureCheckBox, &f.StructurePanel, {8, 5, 97, 17}},
            {&f.BondEdit, &f.StructurePanel, {8, 51, 65, 21}},
        };
        for (const Place& p : places) {
            // The parent is checked first, since geometry() is relative to it and the same numbers
            // under another parent would mean another place.
            QVERIFY2(p.control->parentWidget() == p.parent, p.control->metaObject()->className());
            QCOMPARE(p.control->geometry(), p.rect);
            QVERIFY(p.control->isVisible());
        }

        struct Caption {
            QAbstractButton* button;
            const char* text;
        };
        const Caption captions[] = {
            {&f.InButton, "In File..."},   {&f.OutButton, "Out File..."},
            {&f.CalcButton, "Calculate"},  {&f.ParametersButton, "Parameters..."},
            {&f.HOMOButton, "HOMO"},       {&f.LUMOButton, "LUMO"},
            {&f.StructureCheckBox, "Show Structure"},
        };
        for (const Caption& c : captions)
            QCOMPARE(c.button->text(), QString(c.text));

        struct Field {
            vcl::TLabeledEdit* edit;
            const char* label;
            const char* text;
        };
        const Field fields[] = {
            {&f.MoEdit, "MO Number", "1"},   {&f.CutoffEdit, "Cutoff", "3.5"},
            {&f.ThreshEdit, "Threshold", "0.05"}, {&f.LevelEdit, "Accuracy", "3"},
            {&f.ScaleEdit, "Scale", "4"},    {&f.BondEdit, "Bond Length", "1.6"},
        };
        for (const Field& field : fields) {
            QCOMPARE(field.edit->editLabel.text(), QString(field.label));
            QCOMPARE(field.edit->text(), QString(field.text));
            const QRect label = field.edit->editLabel.geometry();
            QCOMPARE(label.height(), 13);
            QCOMPARE(label.left(), field.edit->x());
            // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row
            // below it, and 3 is the gap to the field. For MO Number the label's rows are 8 to 20,
            // and 20 + 1 + 3 = 24 is the y of MoEdit.
            QCOMPARE(label.bottom() + 1 + 3, field.edit->y());
        }
        QCOMPARE(f.MoUpDown.position(), 1);
        QCOMPARE(f.LevelUpDown.position(), 3);
        QCOMPARE(f.ScaleUpDown.position(), 4);

        QVERIFY(f.InButton.isEnabled() && f.OutButton.isEnabled());
        // Calculate waits until both file buttons have been pressed, whatever their dialogs
        // returned.
        QVERIFY(!f.CalcButton.isEnabled());
        QVERIFY(!f.StructureCheckBox.isChecked());
        QCOMPARE(f.ProgressBar.position(), 0);
        QCOMPARE(f.ProgressBar.maximum(), 100);
        QCOMPARE(f.focusWidget(), &f.InButton);

        const ConversionSettings& s = f.settings();
        // The literals carry the f suffix because the settings are floats: 0.05f and the double
        // 0.05 are different numbers, and an exact comparison between them would fail.
        QVERIFY(s.threshold == 0.05f && s.cutoff == 3.5f && s.bondLength == 1.6f);
        QVERIFY(!s.inputChosen && !s.outputChosen && s.outputFileName.empty());

        // The proposed parameter file is looked for in the working directory, so the expected path
        // is built from it and not from the test data folder.
        QCOMPARE(f.ParametersDialog.fileName, std::filesystem::current_path().string() + "/pm3r.txt");
        QCOMPARE(f.ParametersDialog.filter, std::string("Text (*.txt)|*.txt"));
        QCOMPARE(f.InputDialog.fileName, std::string());
        QCOMPARE(f.InputDialog.filter, std::string("MOPAC output (*.mno)|*.mno|MOPAC 2016+ output (*.out *.aux)|*.out;*.aux"
              "|Molden file (*.molden *.molden.input)|*.molden;*.molden.input"
              "|Formatted checkpoint (*.fchk *.fch)|*.fchk;*.fch|Cube file (*.cube *.cub)|*.cube;*.cub"
              "|Molekel file (*.mkl)|*.mkl|AIM wavefunction (*.wfn *.wfx)|*.wfn;*.wfx"));
        QCOMPARE(f.InputDialog.filterIndex, 1);
        QCOMPARE(f.OutputDialog.fileName, std::string());
        QCOMPARE(f.OutputDialog.filterIndex, 1);
        QCOMPARE(f.OutputDialog.filter,
                 std::string("POV-Ray Scene File (*.pov)|*.pov|LScript (*.ls)|*.ls"));
    }

    // Measures the captions with the fonts and style really in use, because the control sizes are
    // fixed in pixels and a wider font would cut the text off.
    void captionsFitTheirControls()
    {
        TForm1& f = *form_;
        const QStyle* style = f.style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 &f.InButton, &f.OutButton, &f.CalcButton, &f.ParametersButton, &f.HOMOButton,
                 &f.LUMOButton}) {
            // The ink itself, not the advance: a glyph may reach past its advance.
            const int inkWidth = button->fontMetrics().tightBoundingRect(button->text()).width();
            // The frame is counted twice, once for either side of the caption.
            QVERIFY2(inkWidth + 2 * frame <= button->width(), qPrintable(button->text()));
            QVERIFY(button->fontMetrics().height() + 2 * frame <= button->height());
        }
        // A check box needs room for its indicator, the gap after it and the text, all within the
        // width of 97.
        const int checkBoxNeeds = style->pixelMetric(QStyle::PM_IndicatorWidth)
                                  + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                                  + f.StructureCheckBox.fontMetrics().horizontalAdvance(
                                      f.StructureCheckBox.text());
        QVERIFY(checkBoxNeeds <= f.StructureCheckBox.width());
        for (vcl::TLabeledEdit* field :
             {&f.MoEdit, &f.CutoffEdit, &f.ThreshEdit, &f.LevelEdit, &f.ScaleEdit, &f.BondEdit}) {
            const QLabel& label = field->editLabel;
            QVERIFY2(label.fontMetrics().height() <= label.height(), qPrintable(label.text()));
            QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= label.width());
            // right() is the last column inside the label, so it has to be smaller than the
            // parent's width for the label to end within the parent.
            QVERIFY(label.geometry().right() < label.parentWidget()->width());
        }
    }

    void tabKeyFollowsTheDesignedOrder()
    {
        TForm1& f = *form_;
        // Tab passes over disabled widgets, and Calculate starts disabled, so it is enabled here
        // to take its place in the order.
        f.setCalculateEnabled(true);
        // The walk begins at InButton, which has the focus at the start, and the last entry leads
        // back to it. HOMO, LUMO and the up-downs are left out of the circle.
        const QWidget* expected[] = {&f.OutButton,       &f.CalcButton, &f.MoEdit,
                                     &f.CutoffEdit,      &f.ThreshEdit, &f.ParametersButton,
                                     &f.LevelEdit,       &f.ScaleEdit,  &f.StructureCheckBox,
                                     &f.BondEdit,        &f.InButton};
        for (const QWidget* next : expected) {
            // The key goes to whichever widget has the focus now, so one wrong step shows up at
            // the first widget that differs.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // Each row gives the stored value while the typed text still stands, the value after the field
    // is left, and the text then shown. A zero or a text without a number keeps the previous
    // value; a number followed by other characters counts up to where it ends.
    void realFieldsStoreEveryChangeAndRewriteOnExit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("whileTyping");
        QTest::addColumn<float>("afterExit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("pasted"); // the whole text in one change

        QTest::newRow("zero keeps") << "Threshold" << "0" << 0.05f << 0.05f << "0.05" << false;
        QTest::newRow("minus zero keeps") << "Threshold" << "-0.0" << 0.05f << 0.05f << "0.05" << false;
        QTest::newRow("negative stored") << "Threshold" << "-0.1" << -0.1f << -0.1f << "-0.1" << false;
        QTest::newRow("letters after number") << "Threshold" << "0.2abc" << 0.2f << 0.2f << "0.2" << false;
        QTest::newRow("letters only") << "Threshold" << "abc" << 0.05f << 0.05f << "0.05" << false;
        QTest::newRow("empty") << "Threshold" << "" << 0.05f << 0.05f << "0.05" << false;
        QTest::newRow("beyond float") << "Threshold" << "1e39" << 1000.0f << 1000.0f << "1000" << false;
        QTest::newRow("beyond float, pasted") << "Threshold" << "1e39" << 0.05f << 0.05f << "0.05"
                                              << true;
        // Typed key by key, this text passes through 1, then 1e4, then 1e40. The last value that
        // fits a float is 10000, and the longer texts do not replace it.
        QTest::newRow("beyond double") << "Cutoff" << "1e400" << 10000.0f << 10000.0f << "10000"
                                       << false;
        QTest::newRow("blanks first") << "Cutoff" << "  7.25" << 7.25f << 7.25f << "7.25" << false;
        // Leaving the field writes six significant digits and the setting follows the text shown,
        // so 1.23456789 becomes 1.23457 in both places.
        QTest::newRow("six digits on exit")
            << "Cutoff" << "1.23456789" << 1.23456789f << 1.23457f << "1.23457" << false;
        QTest::newRow("comma ends the number") << "Cutoff" << "3,5" << 3.0f << 3.0f << "3" << false;
        QTest::newRow("exponent") << "Bond Length" << "-2E+2" << -200.0f << -200.0f << "-200" << false;
        // Here the rounding to six digits is large enough to see: 123456789 is shown as
        // 1.23457e+08, and the setting becomes 123457000.
        QTest::newRow("large") << "Bond Length" << "123456789" << 123456789.0f << 123457000.0f
                               << "1.23457e+08" << false;
        QTest::newRow("leading point") << "Bond Length" << ".5" << 0.5f << 0.5f << "0.5" << false;
        // The typed text reaches 1e-5 before it becomes 1e-50, which is too small for a float, so
        // 1e-5 stays. The pasted row below has no such step on the way and keeps the initial 1.6.
        QTest::newRow("underflow keeps") << "Bond Length" << "1e-50" << 1e-5f << 1e-5f << "1e-05"
                                         << false;
        QTest::newRow("underflow, pasted") << "Bond Length" << "1e-50" << 1.6f << 1.6f << "1.6"
                                           << true;
    }

    // Typing stores after each keystroke: "1e39" stores 1, 1, 1000 on its way
    // and then keeps 1000, since a value beyond float is no value.
    void realFieldsStoreEveryChangeAndRewriteOnExit()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(float, whileTyping);
        QFETCH(float, afterExit);
        QFETCH(QString, shown);
        QFETCH(bool, pasted);

        vcl::TLabeledEdit& e = edit(field);
        if (pasted) {
            QTest::mouseClick(&e, Qt::LeftButton);
            e.selectAll();
            // Inserting over the selection replaces the whole text at once, so no shorter number
            // is stored on the way.
            e.insert(typed);
        } else {
            typeInto(e, typed);
        }
        // The text stays as typed until the field is left, even when its value was refused.
        QCOMPARE(e.text(), typed);
        // Compared with == because QCOMPARE allows floats a small difference. Nine significant
        // digits in the message are enough to tell two neighbouring floats apart.
        QVERIFY2(setting(field) == whileTyping, QByteArray::number(setting(field), 'g', 9));
        leave(e);
        QCOMPARE(e.text(), shown);
        QVERIFY2(setting(field) == afterExit, QByteArray::number(setting(field), 'g', 9));
    }

    // Unlike the real fields, these do not store after each keystroke. Typing 250 into MO Number
    // passes through 2 and 25, yet the field falls back to 1, the number it had before, since 250
    // lies outside the range of 1 to 100.
    void integerFieldsTakeTheirNumberWhenRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("above range") << "MO Number" << "250" << "1";
        QTest::newRow("below range") << "MO Number" << "0" << "1";
        QTest::newRow("letter") << "MO Number" << "x" << "1";
        QTest::newRow("empty") << "MO Number" << "" << "1";
        QTest::newRow("valid") << "MO Number" << "42" << "42";
        QTest::newRow("upper end") << "Accuracy" << "100" << "100";
        // A refused text brings back the field's own starting number, so the expected 3 is the
        // initial accuracy and not the typed number without its sign. In the next row 2.5 gives
        // the initial scale of 4 in the same way.
        QTest::newRow("negative") << "Accuracy" << "-3" << "3";
        QTest::newRow("fraction") << "Scale" << "2.5" << "4";
        QTest::newRow("blanks around") << "Scale" << " 7 " << "7";
    }

    void integerFieldsTakeTheirNumberWhenRead()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        vcl::TLabeledEdit& e = edit(field);
        typeInto(e, typed);
        QCOMPARE(e.text(), typed); // typing alone changes nothing else
        leave(e);
        QCOMPARE(e.text(), shown);
        // The up-down must agree with the text after the exit, as the two are separate widgets
        // that show one number.
        QCOMPARE(upDown(field).position(), shown.toInt());
    }

    // The steps mix the arrow buttons and the arrow keys, which must act alike and stop at 1 and
    // 100.
    void upDownsStepWithinTheirRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // null: leave the field as it starts
        QTest::addColumn<QString>("steps"); // u/d: arrow buttons, U/D: arrow keys
        QTest::addColumn<QString>("shown");

        QTest::newRow("stops at 1") << "MO Number" << QString() << "dd" << "1";
        QTest::newRow("stops at 100") << "Accuracy" << "99" << "uuu" << "100";
        // The scale starts at 4, so three of the six steps reach 1 and the other three change
        // nothing.
        QTest::newRow("keys down to 1") << "Scale" << QString() << "DDDDDD" << "1";
        QTest::newRow("keys from typed number") << "MO Number" << "50" << "UU" << "52";
        // The text 250 is out of range, so the step starts from the number held before it, 1, and
        // gives 2.
        QTest::newRow("invalid text steps from previous") << "MO Number" << "250" << "u" << "2";
        // From 3 the steps give 4, 5, 4 and, by the arrow key, 5 again.
        QTest::newRow("up then down") << "Accuracy" << QString() << "uudU" << "5";
    }

    void upDownsStepWithinTheirRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, steps);
        QFETCH(QString, shown);

        vcl::TLabeledEdit& e = edit(field);
        vcl::TUpDown& u = upDown(field);
        // A null string means that the field is only clicked. The click is still needed, because
        // the arrow keys and the focus check below expect the field to be in use.
        if (typed.isNull())
            QTest::mouseClick(&e, Qt::LeftButton);
        else
            typeInto(e, typed);
        for (const QChar step : steps) {
            if (step == 'u')
                QTest::mouseClick(&u.upButton(), Qt::LeftButton);
            else if (step == 'd')
                QTest::mouseClick(&u.downButton(), Qt::LeftButton);
            else
                QTest::keyClick(&e, step == 'U' ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(e.text(), shown);
        QVERIFY(e.hasFocus()); // the arrows do not end the editing
        QCOMPARE(u.position(), shown.toInt());
    }

    // A row describes one answer of the save dialog and what follows from it: the output name, its
    // format, and the name and filter offered the next time. A known ending in the typed name
    // decides the format; without one, the chosen filter decides and its ending is added.
    void outFileDerivesNameAndKind_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("chosenFilter");
        QTest::addColumn<int>("filterBefore");
        QTest::addColumn<QString>("outputFileName");
        QTest::addColumn<QString>("outputFormat");
        QTest::addColumn<QString>("offeredNext");
        QTest::addColumn<int>("filterNext");

        const QString pov = "pov";
        const QString ls = "ls";
        // Cancelling before a name was given leaves nothing but the ending of the current filter
        // as the output name, and an empty name is offered again.
        QTest::newRow("cancel, never named") << false << "" << 1 << 1 << ".pov" << pov << "" << 1;
        QTest::newRow("cancel, second filter") << false << "" << 1 << 2 << ".ls" << ls << "" << 2;
        // The typed .ls wins over filter 1. The next dialog offers the name without its ending and
        // has filter 2 selected, so that name and filter agree.
        QTest::newRow("typed ending picks LScript") << true << "t7.ls" << 1 << 1 << "t7.ls" << ls
                                                    << "t7" << 2;
        QTest::newRow("typed ending picks POV-Ray") << true << "t7.pov" << 2 << 1 << "t7.pov"
                                                    << pov << "t7" << 1;
        QTest::newRow("no ending, filter adds") << true << "out" << 2 << 1 << "out.ls" << ls
                                                << "out" << 2;
        // A dot in a folder name does not begin an ending, so .pov is added to the file name.
        QTest::newRow("dot in folder") << true << "/tmp/my.dir/scene" << 1 << 1
                                       << "/tmp/my.dir/scene.pov" << pov << "/tmp/my.dir/scene"
                                       << 1;
        // The ending .txt belongs to no output format. It is kept as part of the name, .pov is
        // added, and the next dialog removes only the added part.
        QTest::newRow("other ending kept") << true << "scene.txt" << 1 << 1 << "scene.txt.pov"
                                           << pov << "scene.txt" << 1;
        // Endings are matched in lower case only, so .POV counts as part of the name and filter 2
        // adds .ls after it.
        QTest::newRow("capitals kept") << true << "scene.POV" << 2 << 1 << "scene.POV.ls" << ls
                                       << "scene.POV" << 2;
        // A name that consists of nothing but .pov is taken as a base name and gets a second
        // ending.
        QTest::newRow("dot first") << true << ".pov" << 1 << 1 << ".pov.pov" << pov << ".pov" << 1;
        // Here the ending follows a folder, so it is recognised and sets filter 2. Taking it off
        // would leave only the folder, so the full name is offered again.
        QTest::newRow("folder base not offered") << true << "/tmp/dir/.ls" << 1 << 1
                                                 << "/tmp/dir/.ls" << ls << "/tmp/dir/.ls" << 2;
    }

    void outFileDerivesNameAndKind()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, chosen);
        QFETCH(int, chosenFilter);
        QFETCH(int, filterBefore);
        QFETCH(QString, outputFileName);
        QFETCH(QString, outputFormat);
        QFETCH(QString, offeredNext);
        QFETCH(int, filterNext);

        TForm1& f = *form_;
        f.OutputDialog.filterIndex = filterBefore;
        dialogs_.answers.push_back(confirm ? accepted(chosen.toStdString(), chosenFilter)
                                           : cancelled());
        press(f.OutButton);

        QCOMPARE(dialogs_.requests.size(), std::size_t{1});
        QVERIFY(dialogs_.requests[0].mode == vcl::FileDialogMode::Save);
        // The dialog has to open with the filter set before the press, while the filter checked
        // further down is the one derived from its answer.
        QCOMPARE(dialogs_.requests[0].filterIndex, filterBefore);
        QCOMPARE(f.settings().outputFileName, outputFileName.toStdString());
        QCOMPARE(formatName(f.settings()), outputFormat);
        QCOMPARE(f.OutputDialog.fileName, offeredNext.toStdString());
        QCOMPARE(f.OutputDialog.filterIndex, filterNext);
        // The button counts as pressed even when its dialog was cancelled, which is what lets
        // Calculate become enabled.
        QVERIFY(f.settings().outputChosen);
        QVERIFY(boxes_.shown.empty());

        // Cancelling the dialog next time keeps the name and the kind.
        dialogs_.answers.push_back(cancelled());
        press(f.OutButton);
        QCOMPARE(f.settings().outputFileName, outputFileName.toStdString());
        QCOMPARE(formatName(f.settings()), outputFormat);
    }

    // Presses and dialog answers in sequence; after each, the state of
    // Calculate and the message shown, if any.
    void calculateFollowsTheFileButtonsAndTheOutcome()
    {
        // The steps share one window, so each starts from the state that the steps before it left
        // behind and their order cannot be changed. An error disables Calculate until the button
        // at fault is pressed again; pressing the other one does not help.
        TForm1& f = *form_;
        f.ParametersDialog.fileName = parameters;
        const std::string notMopac = temporaryPath("notes.mno");
        writeFile(notMopac, "nothing to see here\n");
        const std::string scene = temporaryPath("sequence");

        enum Press { In, Out, Calc };
        struct Step {
            Press press;
            vcl::FileDialogAnswer answer;
            bool calculateEnabled;
            const char* message;
        };
        // For Calc steps the answer is left empty, because no dialog opens and nothing is queued.
        // A null message means that no box may appear.
        const Step steps[] = {
            {In, cancelled(), false, nullptr},
            {Out, cancelled(), true, nullptr}, // both pressed: enabled though nothing chosen
            {Calc, {}, false, noOutputFileMessage},
            {In, cancelled(), false, nullptr}, // the output button is at fault
            {Out, accepted(temporaryPath("first.pov")), true, nullptr},
            {Calc, {}, false, noInputFileMessage},
            {Out, cancelled(), false, nullptr}, // the input button is at fault
            {In, accepted(notMopac), true, nullptr},
            {Calc, {}, false, inputFileErrorMessage},
            {In, accepted(formaldehyde), true, nullptr},
            {Out, accepted("/nonexistent-folder/scene.pov"), true, nullptr},
            {Calc, {}, false, cannotOpenOutputMessage},
            {Out, accepted(scene + ".pov", 2), true, nullptr}, // the typed ending wins
            {Calc, {}, true, nullptr},
            {Out, cancelled(), true, nullptr}, // offers the name without its ending
        };
        int number = 0;
        for (const Step& step : steps) {
            ++number;
            // Cleared before the press, so a step is judged by its own messages alone.
            boxes_.shown.clear();
            if (step.press == Calc) {
                calculate();
            } else {
                dialogs_.answers.push_back(step.answer);
                press(step.press == In ? f.InButton : f.OutButton);
            }
            // Names the step, counted from 1, and the boxes that appeared, since the failing line
            // would be the same for all steps.
            const QByteArray where = "step " + QByteArray::number(number) + ", " + describe(boxes_.shown);
            QVERIFY2(f.CalcButton.isEnabled() == step.calculateEnabled, where);
            if (step.message)
                QVERIFY2(boxes_.shown == std::vector<ShownMessage>(1, errorBox(step.message)), where);
            else
                QVERIFY2(boxes_.shown.empty(), where);
        }
        QVERIFY(std::filesystem::exists(scene + ".pov"));
        // The run that used this name stopped because no input file was chosen, and it must not
        // leave an output file behind.
        QVERIFY(!std::filesystem::exists(temporaryPath("first.pov")));
        QCOMPARE(dialogs_.requests.back().fileName, scene);
        // The dialog that returned filter 2 also returned a name ending in .pov, so the next
        // dialog opens with filter 1.
        QCOMPARE(dialogs_.requests.back().filterIndex, 1);
        // The last step cancelled its dialog, and the name from the successful run is still in
        // force.
        QCOMPARE(f.settings().outputFileName, scene + ".pov");
    }

    void convertsFromTheWindowToAFile_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("ending");
        // Only the first bytes are compared. They include the CR LF line ends, so a change of line
        // ending fails as well as a change of text.
        QTest::addColumn<QByteArray>("start");

        QTest::newRow("POV-Ray") << 1 << ".pov"
                                 << QByteArray("//File created by Orbiscribe Version 1.4\r\n");
        QTest::newRow("LScript") << 2 << ".ls"
                                 << QByteArray("@script modeler\r\n@version 2.6.1\r\n\r\n"
                                               "//File created by Orbiscribe Version 1.4\r\n");
    }

    void convertsFromTheWindowToAFile()
    {
        QFETCH(int, filter);
        QFETCH(QString, ending);
        QFETCH(QByteArray, start);

        TForm1& f = *form_;
        const std::string scene = temporaryPath("formaldehyde");
        // The answers are used up in the order of the presses that follow: parameters, input,
        // output. The scene has no ending, so the filter of the row adds it.
        dialogs_.answers = {accepted(parameters), accepted(formaldehyde), accepted(scene, filter)};
        press(f.ParametersButton);
        // The first request belongs to the parameters button and must propose the default file,
        // although a different one is then chosen.
        QCOMPARE(dialogs_.requests[0].fileName,
                 std::filesystem::current_path().string() + "/pm3r.txt");
        QCOMPARE(dialogs_.requests[0].filter, std::string("Text (*.txt)|*.txt"));
        press(f.InButton);
        press(f.OutButton);
        press(f.StructureCheckBox);
        QVERIFY(f.CalcButton.isEnabled());

        std::vector<int> progress;
        // Connected before the job starts, so that no value of the bar is lost.
        connect(&f.ProgressBar, &QProgressBar::valueChanged, this,
                [&progress](int value) { progress.push_back(value); });
        calculate();

        QVERIFY2(boxes_.shown.empty(), describe(boxes_.shown));
        const std::string written = readFile(scene + ending.toStdString());
        QVERIFY2(written.compare(0, start.size(), start.toStdString()) == 0,
                 written.substr(0, 80).c_str());
        QVERIFY(f.settings().showStructure);
        QVERIFY(f.CalcButton.isEnabled());
        QCOMPARE(f.ProgressBar.position(), 0);
        // Layer by layer up to 100, then back to 0 at the end.
        QVERIFY(progress.size() >= 3);
        QCOMPARE(progress.back(), 0);
        // The last two changes are the full bar and the reset. For example, 40, 70, 100, 0 has 100
        // at index size - 2.
        QCOMPARE(progress[progress.size() - 2], 100);
        // The bound i + 1 < size leaves out the final drop to 0, which would break the rising
        // order.
        for (std::size_t i = 1; i + 1 < progress.size(); ++i)
            QVERIFY(progress[i - 1] <= progress[i]);
    }

    // A MOPAC 2016+ file converts with its method's exponents: the proposed
    // pm3r.txt is for classic files, a parameter file picked by the user
    // overrides (and here lacks the molecule's fluorine).
    void convertsModernFilesWithTheirOwnExponents()
    {
        TForm1& f = *form_;
        // A small scale makes a coarse lattice and a quick job. Both conversions in this test use
        // it.
        f.ScaleUpDown.setPosition(2);
        // Setting the name in the program does not count as the user's choice, so the first run
        // still takes the exponents that come with the file. Only the press of ParametersButton
        // further down changes that.
        f.ParametersDialog.fileName = parameters;
        const std::string scene = temporaryPath("halo");
        dialogs_.answers = {accepted(dataDirectory + "/mopac22/halo-pm6.aux"), accepted(scene, 1)};
        press(f.InButton);
        press(f.OutButton);
        calculate();
        QVERIFY2(boxes_.shown.empty(), describe(boxes_.shown));
        QVERIFY(readFile(scene + ".pov").find("smooth_triangle") != std::string::npos);

        dialogs_.answers = {accepted(parameters)};
        press(f.ParametersButton);
        calculate();
        QCOMPARE(boxes_.shown.size(), std::size_t{1});
        // The position 0 requires the message to begin with this text; what follows it is left
        // open.
        QVERIFY2(boxes_.shown[0].text.find("The parameter file has no entry for F ") == 0, describe(boxes_.shown));
    }

    // The parameter file's warning reaches the user in its own box, once
    // until a later conversion reads a parameter file again.
    void missingParametersWarnOnce()
    {
        TForm1& f = *form_;
        // The smallest scale keeps the three conversions short.
        f.ScaleUpDown.setPosition(1);
        dialogs_.answers = {accepted(formaldehyde), accepted(temporaryPath("warned"))};
        press(f.InButton);
        press(f.OutButton);
        const std::string missing = temporaryPath("missing.txt");
        // The first run reads a file that exists. The second cannot find its file and warns. The
        // third asks for the same absent file again and has to stay silent. The list also shows
        // that falling back to the defaults does not stop a conversion.
        const struct {
            std::string parameterFile;
            std::vector<ShownMessage> shown;
        } runs[] = {
            {parameters, {}},
            {missing, {warningBox("Using default PM3 parameters.")}},
            {missing, {}},
        };
        for (const auto& run : runs) {
            boxes_.shown.clear();
            f.ParametersDialog.fileName = run.parameterFile;
            calculate();
            QVERIFY2(boxes_.shown == run.shown, describe(boxes_.shown));
            QVERIFY(f.CalcButton.isEnabled());
        }
    }

    // HOMO gives the highest filled orbital and LUMO the next one, so the same formaldehyde file
    // leads to 6 and 7. When no number can be found, the field keeps its initial 1 and an error
    // box explains why.
    void frontierButtonsSetTheOrbitalNumber_data()
    {
        QTest::addColumn<QString>("input"); // empty: no file chosen
        QTest::addColumn<QString>("content"); // written to the input file unless null
        QTest::addColumn<bool>("lumo");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");

        const QString data = QString::fromStdString(formaldehyde);
        QTest::newRow("no input file") << "" << QString() << false << "1" << noInputFileMessage;
        QTest::newRow("HOMO") << data << QString() << false << "6" << "";
        QTest::newRow("LUMO") << data << QString() << true << "7" << "";
        // LEVELLED only begins like the word that is looked for, and must not be taken for it.
        QTest::newRow("no LEVELS") << "levels.mno" << "NO. OF FILLED LEVELLED = 6\n" << true
                                   << "1" << frontierNotFoundMessage;
        QTest::newRow("missing file") << "missing.mno" << QString() << false << "1"
                                      << frontierNotFoundMessage;
        // The file names orbital 150, but the up-down ends at 100, so 100 is shown and no message
        // appears.
        QTest::newRow("held at 100") << "many.mno" << "FILLED LEVELS = 150\n" << false << "100"
                                     << "";

        // MOPAC 2016+ files: their own counts (filled plus open levels; the
        // highest occupied orbital of the .aux window).
        QTest::newRow("HOMO of an open-shell .out")
            << QString::fromStdString(dataDirectory + "/mopac22/benzyl-rhf.out") << QString() << false << "18" << "";
        QTest::newRow("LUMO of a .aux")
            << QString::fromStdString(dataDirectory + "/mopac22/benzene-aux.aux") << QString() << true << "16" << "";
    }

    void frontierButtonsSetTheOrbitalNumber()
    {
        QFETCH(QString, input);
        QFETCH(QString, content);
        QFETCH(bool, lumo);
        QFETCH(QString, shown);
        QFETCH(QString, message);

        TForm1& f = *form_;
        if (!input.isEmpty()) {
            std::string path = input.toStdString();
            // A name with a leading slash is a finished path to the test data; any other is placed
            // in the temporary folder.
            if (!input.startsWith('/'))
                path = temporaryPath(input.toLatin1().constData());
            // Null and empty differ here: null content means that nothing is written, which is how
            // the row for a file that does not exist works.
            if (!content.isNull())
                writeFile(path, content.toStdString());
            dialogs_.answers.push_back(accepted(path));
            press(f.InButton);
        }
        // The buttons take no focus: a field being edited stays in editing.
        typeInto(f.ThreshEdit, "abc");
        press(lumo ? f.LUMOButton : f.HOMOButton);
        QVERIFY(f.ThreshEdit.hasFocus());
        // Had the button taken the focus, leaving the field would have replaced abc by the last
        // accepted value, 0.05.
        QCOMPARE(f.ThreshEdit.text(), QString("abc"));

        QCOMPARE(f.MoEdit.text(), shown);
        if (message.isEmpty())
            QVERIFY2(boxes_.shown.empty(), describe(boxes_.shown));
        else
            QVERIFY2(boxes_.shown == std::vector<ShownMessage>(1, errorBox(message.toStdString())),
                     describe(boxes_.shown));

        // The next conversion draws the orbital the up-down shows.
        boxes_.shown.clear();
        // The handler is called directly, since at most one file button was pressed and Calculate
        // is still disabled. The orbital number is read from the settings at once, before waiting,
        // so it does not depend on how the job ends.
        f.CalcButtonClick();
        QCOMPARE(f.settings().moNumber, shown.toInt());
        waitForConversion();
    }

    // The scripted dialog throws in place of an answer. The exception has to end in a message box,
    // and the window must remain usable afterwards.
    void exceptionFromAHandlerIsShownAndTheWindowGoesOn()
    {
        TForm1& f = *form_;
        dialogs_.throwNext = "disk on fire";
        press(f.InButton);
        // The title is the application's name and the icon marks an error, unlike the boxes made
        // by errorBox(), which carry the error title and no icon.
        const ShownMessage exceptionBox{"disk on fire", "Orbiscribe", vcl::MessageIcon::Error};
        QVERIFY2(boxes_.shown == std::vector<ShownMessage>(1, exceptionBox), describe(boxes_.shown));
        // The exception left the handler before the press was counted, so the button has to be
        // pressed again before Calculate can be enabled.
        QVERIFY(!f.settings().inputChosen);

        dialogs_.answers = {cancelled(), cancelled()};
        press(f.InButton);
        press(f.OutButton);
        QVERIFY(f.CalcButton.isEnabled());
    }

    // Each file button holds its full path as tool tip and status tip; the
    // idle progress bar is the status line that shows the tip under the mouse.
    void fileButtonsShowTheirPaths()
    {
        TForm1& f = *form_;
        // The parameters button shows a path from the start because it has a proposed file; the
        // other two have none yet.
        QCOMPARE(f.ParametersButton.toolTip(),
                 QString::fromStdString(std::filesystem::current_path().string() + "/pm3r.txt"));
        QCOMPARE(f.InButton.toolTip(), QString());
        QCOMPARE(f.OutButton.toolTip(), QString());

        const std::string scene = temporaryPath("t7.ls");
        dialogs_.answers = {accepted(formaldehyde), accepted(scene), accepted(parameters)};
        press(f.InButton);
        press(f.OutButton);
        press(f.ParametersButton);
        const struct {
            QAbstractButton* button;
            std::string path;
        } buttons[] = {{&f.InButton, formaldehyde}, {&f.OutButton, scene},
                       {&f.ParametersButton, parameters}};
        for (const auto& b : buttons) {
            QCOMPARE(b.button->toolTip(), QString::fromStdString(b.path));
            QCOMPARE(b.button->statusTip(), QString::fromStdString(b.path));
            // The event stands for the mouse entering the button and carries the tip that the
            // button itself holds, so button and status line are checked together.
            QStatusTipEvent hover(b.button->statusTip());
            QApplication::sendEvent(b.button, &hover); // reaches the window, as when hovered
            QCOMPARE(f.ProgressBar.statusText(), QString::fromStdString(b.path));
            QVERIFY(f.ProgressBar.isTextVisible());
        }
        // Qt sends an empty tip when the mouse leaves a widget, and the bar then hides its text.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(&f.InButton, &leave);
        QCOMPARE(f.ProgressBar.statusText(), QString());
        QVERIFY(!f.ProgressBar.isTextVisible());
    }

    // After a completed conversion the status line names the written file
    // until the next action; a failed one says nothing there.
    void statusNamesTheWrittenFileUntilTheNextAction()
    {
        TForm1& f = *form_;
        // A parameter file that exists keeps the warning box out of this test, which checks the
        // boxes at its end.
        f.ParametersDialog.fileName = parameters;
        f.ScaleUpDown.setPosition(2);
        const std::string scene = temporaryPath("status.pov");
        dialogs_.answers = {accepted(formaldehyde), accepted(scene)};
        press(f.InButton);
        press(f.OutButton);
        calculate();
        const QString written = QString::fromStdString("Wrote " + scene);
        QCOMPARE(f.ProgressBar.statusText(), written);
        QVERIFY(f.ProgressBar.isTextVisible());
        QCOMPARE(f.ProgressBar.toolTip(), written);
        // Hovering elsewhere and leaving again brings it back.
        QStatusTipEvent hover(QStringLiteral("elsewhere")), leave{QString()};
        QApplication::sendEvent(&f.InButton, &hover);
        QApplication::sendEvent(&f.InButton, &leave);
        QCOMPARE(f.ProgressBar.statusText(), written);

        // Typing in a field counts as the next action, since the settings may no longer match the
        // file that was written.
        typeInto(f.CutoffEdit, "4");
        QCOMPARE(f.ProgressBar.statusText(), QString());

        calculate();
        QCOMPARE(f.ProgressBar.statusText(), written);
        f.OutputDialog.fileName.clear(); // a failure: the save dialog holds no name
        calculate();
        QVERIFY2(boxes_.shown == std::vector<ShownMessage>(1, errorBox(noOutputFileMessage)),
                 describe(boxes_.shown));
        // A failed run must also remove the text of the earlier success, which would otherwise
        // name a file that this run did not write.
        QCOMPARE(f.ProgressBar.statusText(), QString());
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
        QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter);
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        TForm1& f = *form_;
        // One cancelled answer for each of the three buttons in the loop. The buttons are reached
        // by setFocus() and a key, without a mouse click.
        dialogs_.answers = {cancelled(), cancelled(), cancelled()};
        for (QPushButton* button : std::initializer_list<QPushButton*>{
                 &f.InButton, &f.OutButton, &f.ParametersButton}) {
            // The count is taken before the key, so a button that opened no dialog, or two, is
            // noticed at once.
            const std::size_t before = dialogs_.requests.size();
            button->setFocus();
            QTest::keyClick(button, static_cast<Qt::Key>(key));
            QCOMPARE(dialogs_.requests.size(), before + 1);
        }
        // Both file buttons were pressed in the loop, which is enough to enable Calculate although
        // nothing was chosen. Running it then reports the output file first and disables the
        // button again.
        QVERIFY(f.CalcButton.isEnabled());
        f.CalcButton.setFocus();
        QTest::keyClick(&f.CalcButton, static_cast<Qt::Key>(key));
        waitForConversion();
        QVERIFY2(boxes_.shown == std::vector<ShownMessage>(1, errorBox(noOutputFileMessage)),
                 describe(boxes_.shown));
        QVERIFY(!f.CalcButton.isEnabled());
    }

    // A value wider than its field shows its first digits once the field is
    // left, and when the program sets it.
    void fieldsShowTheStartOfTheirText()
    {
        TForm1& f = *form_;
        // The 18 digits are wider than the 65 pixels of the field. While typing, the cursor stands
        // after the last digit and the end shows; on leaving, the value is shortened to six digits
        // and the cursor goes to the start.
        typeInto(f.BondEdit, "123456789012345678");
        QVERIFY(cursorX(f.BondEdit) > f.BondEdit.width() / 2); // typing: the end shows
        leave(f.BondEdit);
        QCOMPARE(f.BondEdit.text(), QString("1.23457e+17"));
        QCOMPARE(f.BondEdit.cursorPosition(), 0);
        QVERIFY(cursorX(f.BondEdit) < f.BondEdit.width() / 4);

        // This field does not have the focus, so the start has to show because of the assignment
        // alone.
        f.ThreshEdit.setTextString("0.000123456789123");
        QCOMPARE(f.ThreshEdit.cursorPosition(), 0);
        QVERIFY(cursorX(f.ThreshEdit) < f.ThreshEdit.width() / 4);
    }

    // The job runs on its own thread: while it walks the lattice the event
    // loop goes on (timers fire, the bar moves, the window repaints), the
    // controls take no input, and the buttons keep the form's rules.
    void conversionRunsWhileTheWindowGoesOn()
    {
        TForm1& f = *form_;
        const std::string scene = temporaryPath("long.pov");
        startLongConversion(scene);
        waitForProgress();
        // The timer fires from the event loop and notes whether the job was still running at that
        // moment. A job that blocked this thread would be over before the timer could run, and the
        // flag would stay false.
        bool timerRanDuringJob = false;
        QTimer::singleShot(0, this, [&] { timerRanDuringJob = f.conversionRunning(); });
        QCoreApplication::processEvents();
        QVERIFY(timerRanDuringJob);
        // Waits for one more step of the bar from where it stands now. If the job ended first, the
        // bar would be back at 0 and the check after the loop would fail.
        const int reached = f.ProgressBar.position();
        while (f.conversionRunning() && f.ProgressBar.position() == reached)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(f.ProgressBar.position() > reached);
        f.repaint(); // the GUI thread is free to paint

        QVERIFY(!f.CalcButton.isEnabled());
        QVERIFY(f.InButton.isEnabled() && f.OutButton.isEnabled());
        // Input as the platform delivers it, through the window.
        QWindow* const window = f.windowHandle();
        // Events sent to the window need window coordinates, while the controls lie inside panels,
        // so the centre is mapped through the parents.
        const auto centreOf = [&f](const QWidget& control) {
            return control.mapTo(&f, control.rect().center());
        };
        QWidget* const focused = QApplication::focusWidget();
        // Sent to the QWindow, these events take the path of real input, on which the window holds
        // input back while a job runs. Without that, the first click would open a dialog that the
        // script does not expect, and the 9 could end up in Threshold.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(f.InButton));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(f.ThreshEdit));
        QTest::keyClick(window, Qt::Key_9);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), focused); // the click took no focus
        press(f.InButton); // and directly: no dialog, the script expects none
        // Text and setting are both compared with their initial values, because a keystroke that
        // got through would change the two together.
        QCOMPARE(f.ThreshEdit.text(), QString("0.05"));
        QVERIFY(f.settings().threshold == 0.05f);

        f.close(); // stops the job at its next layer
        waitForConversion();
        QVERIFY(!f.isVisible());
        // The buttons and the bar return to their idle state even though the job was stopped and
        // the window is hidden.
        QVERIFY(f.CalcButton.isEnabled());
        QCOMPARE(f.ProgressBar.position(), 0);
    }

    // Closing during a job stops it at the next layer: the file is closed
    // where the walk stopped, beside nothing else in its folder.
    void closingDuringAConversionStopsItAndClosesTheFile()
    {
        TForm1& f = *form_;
        // A folder of its own, because the test counts the entries at the end and the shared
        // folder holds files from other tests.
        QTemporaryDir folder;
        const std::string scene = folder.filePath("stopped.pov").toStdString();
        startLongConversion(scene);
        waitForProgress();
        QVERIFY(f.isVisible());
        // close() returns false while the window holds the close back. The window is hidden only
        // once the job has stopped, which is checked after the wait.
        QVERIFY(!f.close()); // refused while the job runs; the window closes after it
        waitForConversion();
        QVERIFY(!f.isVisible());
        // Stopping is the user's wish and not an error, so no box appears.
        QVERIFY2(boxes_.shown.empty(), describe(boxes_.shown));

        const std::string written = readFile(scene);
        QVERIFY(written.starts_with("//File created by Orbiscribe Version 1.4\r\n"));
        QVERIFY(!written.ends_with("object { mo translate <0,0,600> }\r\n")); // incomplete
        QCOMPARE(std::filesystem::file_size(scene), written.size());
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path().toStdString()))
            ++entries;
        // Only the scene itself may be there: a stopped job leaves no temporary file behind.
        QCOMPARE(entries, std::size_t{1});
        QVERIFY(f.CalcButton.isEnabled());
        // The status line names a file only after a complete conversion, so a stopped one shows
        // nothing.
        QCOMPARE(f.ProgressBar.statusText(), QString());
    }

    // A window destroyed during a job (the program ends) waits for the job to
    // stop; nothing reaches the gone window.
    void destroyingTheWindowDuringAConversionStopsIt()
    {
        const std::string scene = temporaryPath("destroyed.pov");
        startLongConversion(scene);
        waitForProgress();
        // The destructor has to wait for the job's thread, which uses the form. By the time
        // reset() returns, the file must be closed, so its first line can be read back without
        // further waiting.
        form_.reset();
        QVERIFY(readFile(scene).starts_with("//File created by Orbiscribe Version 1.4\r\n"));
        QVERIFY(boxes_.shown.empty());
    }

    // Run with a comma-decimal locale in the environment (the test command
    // sets one up when it can), every field test above has shown that the
    // window's numbers ignore it.
    void userLocaleLeavesNumbersAlone()
    {
        // On Unix, QApplication takes the C locale from the environment, so this tells whether a
        // comma is really the decimal mark in this run. With a point there is nothing to show and
        // the test is skipped.
        const std::string decimalPoint = std::localeconv()->decimal_point;
        if (decimalPoint == ".")
            QSKIP("no comma-decimal locale in force");
        // Number parsing that followed such a locale would stop at the point and store 4 instead
        // of 4.75.
        typeInto(form_->CutoffEdit, "4.75");
        leave(form_->CutoffEdit);
        QVERIFY(form_->settings().cutoff == 4.75f);
        QCOMPARE(form_->CutoffEdit.text(), QString("4.75"));
    }
};

// Registers the class under the name TForm1Test, which the test program accepts as its first
// argument. The object is created only when its turn comes, after QApplication exists, as its
// widgets require.
ORBISCRIBE_GUI_TEST(TForm1Test)

} // namespace orbiscribe

#include "TForm1Test.moc"
