// The viewer on a real OpenGL context (Mesa's software renderer under Xvfb):
// the HOMO's two lobes appear in their colours where the orbital is, a drag
// turns the view, the threshold slider changes the surface, the arrow keys
// walk the list, and POV-Ray's picture from the view's camera has the lobes
// where the view has them.

#include "GuiTestRegistry.h"
#include "ScriptedServices.h"

#include "gui/TForm1.h"
#include "gui/ViewerLaunch.h"
#include "gui/ViewerWindow.h"
#include "viewer/AtomPicking.h"
#include "viewer/ThresholdScale.h"

#include <QFileInfo>
#include <QImage>
#include <QDir>
#include <QScreen>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QOpenGLContext>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace orbiscribe;

namespace {

// The view is fixed to this size, vertices are projected with it and the saved picture is made at
// it, so a pixel means the same place in all three and coordinates compare without scaling.
constexpr int viewWidth = 480;
constexpr int viewHeight = 360;

// The name is appended to the test data folder, which the build passes in as a string literal. A
// name may climb out of that folder, as "../../examples/pyridine-pm7.out" does. It is read as
// Latin-1, so names here must stay plain ASCII.
QString fixture(const char* name) { return QStringLiteral(ORBISCRIBE_TEST_DATA "/") + QLatin1String(name); }

// The default lobe colours as they are lit: gold (red and green well above
// blue) and purple (red and blue well above green). No atom's colour passes
// either test: CPK red oxygen lacks the gold's green, blue nitrogen the
// purple's red, and grey and white lack any lead.
bool isPositiveLobe(QRgb p) { return qRed(p) > qBlue(p) + 60 && qGreen(p) > qBlue(p) + 40; }
// No pixel can pass both tests: gold needs green above blue by more than 40, purple needs blue
// above green by more than 60. That lets countLobes use an else-if without losing a pixel.
bool isNegativeLobe(QRgb p) { return qRed(p) > qGreen(p) + 60 && qBlue(p) > qGreen(p) + 60; }
// Anything that is not the white background.
bool isContent(QRgb p) { return 255 - std::min({qRed(p), qGreen(p), qBlue(p)}) > 40; }

// It starts inside out, so the first point added sets all four edges. With no point added, left
// stays above right and holds() refuses every pixel, so a lobe that projects nowhere cannot count
// as being in its place.
struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    // Two pixels of slack on each side take up the rounding between a projected vertex and the
    // pixels drawn for it: with left at 100, x = 98 is held and 97 is not.
    bool holds(double x, double y) const { return x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2; }
};

// Where a lobe's vertices land in the view, by the camera's own projection.
Box projectedBox(const ViewCamera& camera, const ViewMesh& mesh)
{
    // A box in view pixels, measured from the top left corner as QImage counts them, so countLobes
    // can test image pixels against it directly.
    Box box;
    // The mesh is one flat array of floats. The first three floats of a vertex are its position;
    // the step passes over whatever else the vertex carries.
    for (std::size_t i = 0; i < mesh.vertices.size(); i += ViewMesh::floatsPerVertex) {
        double x = 0, y = 0;
        // A vertex the camera cannot project is left out, since x and y then hold no position to
        // widen the box with.
        if (!camera.project({mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2]}, viewWidth, viewHeight, x,
                            y))
            continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

// The first two fields count pixels of a lobe's colour anywhere in the image; the Inside fields
// count those that also lie in that lobe's box. Inside is thus at most the total, and their ratio
// tells how well the colour keeps to its place.
struct Counts {
    int positive = 0;
    int negative = 0;
    int positiveInside = 0;
    int negativeInside = 0;
};

Counts countLobes(const QImage& image, const Box& positive, const Box& negative)
{
    Counts counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (isPositiveLobe(p)) {
                ++counts.positive;
                // The bool adds 0 or 1. The total above is raised either way, so a pixel outside
                // the box lowers the ratio.
                counts.positiveInside += positive.holds(x, y);
            } else if (isNegativeLobe(p)) {
                ++counts.negative;
                counts.negativeInside += negative.holds(x, y);
            }
        }
    }
    return counts;
}

// Intersection over union of the pixels that are not background, whatever their colour. With 900
// pixels drawn in both images and 1000 in at least one, the result is 0.9. The loops run over the
// size of the first image, so the caller must have checked that the second has the same size.
double silhouetteOverlap(const QImage& a, const QImage& b)
{
    long long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = isContent(a.pixel(x, y));
            const bool inB = isContent(b.pixel(x, y));
            both += inA && inB;
            either += inA || inB;
        }
    }
    // Two blank images give 0 rather than a perfect match, so a render that drew nothing fails the
    // comparison and nothing is divided by zero.
    return either ? double(both) / double(either) : 0.0;
}

// The tests drive a real ViewerWindow through its widgets and read the result from the view. Most
// begin with openViewer, which hands over a window whose surface is already shown; after a change
// that asks for a new surface, waitForSurface must come before the view is read, or the old
// orbital is still there. A test owns its window, so nothing but the stored settings passes from
// one test to the next.
class ViewerWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewerWindow> openViewer(const char* file)
    {
        // Returns null on failure rather than using QVERIFY, because that macro returns without a
        // value and so fits void functions alone. The caller must therefore test the pointer
        // first. The size is fixed before the window is shown, so the first surface is already
        // drawn at the size the pixel tests expect.
        auto window = std::make_unique<ViewerWindow>();
        window->view->setFixedSize(viewWidth, viewHeight);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // openFile answers when the file is read, but the surface is worked out afterwards, hence
        // the separate wait below.
        if (!window->openFile(fixture(file)))
            return nullptr;
        if (!waitForSurface(*window))
            return nullptr;
        return window;
    }

    static bool waitForSurface(ViewerWindow& window)
    {
        // Handles events until the surface shown is the last one requested, or gives false after
        // 60 seconds. Comparing with the latest request matters when several follow quickly: an
        // earlier surface that arrives in between does not end the wait.
        return QTest::qWaitFor([&] { return window.shownGeneration() == window.requestedGeneration(); }, 60000);
    }

    static QImage frame(ViewerWindow& window)
    {
        // The frame is brought to the same pixel format as the saved picture is, so frames can be
        // compared with == and pixels read alike from both.
        return window.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot before the others, and a skip here skips the whole class. A
        // machine without OpenGL thus reports skipped tests, not failed ones.
        QOpenGLContext context;
        if (!context.create())
            QSKIP("No OpenGL context: run under Xvfb (xvfb-run) with Mesa");
    }

    void homoShowsBothLobesWhereTheOrbitalIs()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        // The list's current row is used as an index into the table's entries, so rows and entries
        // must keep the same order. It also shows that a freshly opened file has its HOMO
        // selected.
        const OrbitalEntry& homo = window->listModel->table().entries[window->orbitalList->currentIndex().row()];
        QCOMPARE(QString::fromStdString(homo.label), QStringLiteral("HOMO"));
        QCOMPARE(window->view->orbital()->request.moNumber, 6); // six filled levels
        const QImage image = frame(*window);
        // The boxes are in view pixels, so the counts below mean something only if the grabbed
        // image has one pixel for each of them.
        QCOMPARE(image.size(), QSize(viewWidth, viewHeight));
        const auto& shown = *window->view->orbital();
        const Counts counts = countLobes(image, projectedBox(window->view->camera(), *shown.positive),
                                         projectedBox(window->view->camera(), *shown.negative));
        // The frame has 480 x 360 = 172800 pixels, so 500 is a low bar: it shows that the lobe is
        // really drawn, not a few stray pixels.
        QVERIFY2(counts.positive > 500, qPrintable(QString::number(counts.positive)));
        QVERIFY2(counts.negative > 500, qPrintable(QString::number(counts.negative)));
        // Lobe colours only where the lobes project to.
        QVERIFY(counts.positiveInside > 0.98 * counts.positive);
        // The remaining 2 percent leaves room for edge pixels. A swap of the two colours would
        // fail here, since the positive and the negative lobe are tested against different boxes.
        QVERIFY(counts.negativeInside > 0.98 * counts.negative);
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("HOMO")));
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("threshold 0.05")));
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("eV")));
    }

    // A cube is drawn on its own points: its lobes show, and the lattice
    // scale, which does not apply to it, cannot be changed until a file of
    // orbitals is opened.
    void cubeIsDrawnOnItsOwnPoints()
    {
        // The file is a cube, not a list of orbitals, yet it goes through the same openFile and
        // wait as the others.
        auto window = openViewer("gto/psi4/water-tz-pure/Psi_a_5_5-A.cube");
        QVERIFY(window);
        QVERIFY(!window->view->orbital()->positive->empty());
        QVERIFY(!window->view->orbital()->negative->empty());
        QVERIFY(!window->scaleSpin->isEnabled());
        // The same window is used again, so this checks that the spin box is enabled anew by the
        // second file and not just at construction.
        QVERIFY(window->openFile(fixture("formaldehyde.mno")));
        QVERIFY(waitForSurface(*window));
        QVERIFY(window->scaleSpin->isEnabled());
    }

    void dragTurnsTheView()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        const QImage before = frame(*window);
        const PictureCamera start = window->view->camera().frame();
        // The pointer goes from x = 200 to 300 in ten moves of 10 pixels at a constant y. The turn
        // must add up over the moves, and with no vertical part it is about the up axis alone.
        QTest::mousePress(window->view, Qt::LeftButton, {}, QPoint(200, 180));
        for (int x = 210; x <= 300; x += 10)
            QTest::mouseMove(window->view, QPoint(x, 180));
        QTest::mouseRelease(window->view, Qt::LeftButton, {}, QPoint(300, 180));
        const PictureCamera turned = window->view->camera().frame();
        // 100 pixels across 360: 50 degrees about the view's up axis.
        const double cosine = start.view[0] * turned.view[0] + start.view[1] * turned.view[1] +
                              start.view[2] * turned.view[2];
        // The dot product of the two view directions is the cosine of the angle between them as
        // both are unit vectors. For 50 degrees it is about 0.6428; a drag that dropped one of the
        // ten moves would turn 45 degrees and give 0.7071.
        QVERIFY2(std::abs(cosine - std::cos(50.0 * M_PI / 180.0)) < 1e-6, qPrintable(QString::number(cosine)));
        // The camera's numbers could change without a redraw, so the pixels are compared as well.
        QVERIFY(frame(*window) != before);
        window->resetViewAction->trigger();
        // Compared exactly: the reset has to restore the starting direction itself, not turn back
        // by the angle dragged.
        QCOMPARE(window->view->camera().frame().view, start.view);
    }

    void thresholdSliderChangesTheSurface()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        // The size is copied now because the view will hold another orbital after the change. It
        // counts floats, not vertices, which serves as well for a comparison.
        const std::size_t before = window->view->orbital()->surface->positive.vertices.size();
        const QImage imageBefore = frame(*window);
        // The slider has whole-number positions, and positionOf gives the one for 0.02. The
        // threshold read back is that position's value, which may differ a little from 0.02; hence
        // the tolerance below and the test of the text's beginning alone.
        window->thresholdSlider->setValue(ThresholdScale::positionOf(0.02));
        QVERIFY(waitForSurface(*window));
        const auto& shown = *window->view->orbital();
        QVERIFY(std::abs(shown.request.threshold - 0.02f) < 0.001f);
        // A lower threshold: a larger surface, more vertices.
        QVERIFY(shown.surface->positive.vertices.size() > before);
        QVERIFY(window->thresholdEdit->text().startsWith(QStringLiteral("0.02")));
        QVERIFY(frame(*window) != imageBefore);
    }

    void arrowKeysWalkTheList()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        // The keys are meant for the list, so it takes the focus first. The HOMO, number 6, is
        // current after opening.
        window->orbitalList->setFocus();
        QTest::keyClick(window->orbitalList, Qt::Key_Down);
        QVERIFY(waitForSurface(*window));
        QCOMPARE(window->view->orbital()->request.moNumber, 7);
        QTest::keyClick(window->orbitalList, Qt::Key_Up);
        // Two steps up from 7 pass 6 and end at 5. There is no wait between them, so the surface
        // for 6 may be overtaken; the wait below is for the last request, and 5 must be what is
        // shown.
        QTest::keyClick(window->orbitalList, Qt::Key_Up);
        QVERIFY(waitForSurface(*window));
        QCOMPARE(window->view->orbital()->request.moNumber, 5);
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("HOMO-1")));
    }

    void classicFormOpensTheViewerWithoutMovingAControl()
    {
        // Both are declared before the form that is given them by reference, so they outlive it.
        testing::ScriptedFileDialogs dialogs;
        testing::RecordingMessageBoxes messages;
        TForm1 form(dialogs, messages);
        QList<QRect> before;
        // The geometry of the form's child widgets at all depths, in the order Qt finds them. The
        // list after attaching must be equal, so a widget added to the form fails the test just as
        // a moved one does.
        for (const QWidget* child : form.findChildren<QWidget*>())
            before.append(child->geometry());
        attachViewerToForm(form, dialogs, messages);
        QList<QRect> after;
        for (const QWidget* child : form.findChildren<QWidget*>())
            after.append(child->geometry());
        QCOMPARE(after, before);
        QCOMPARE(form.size(), QSize(267, 314));
        // The form takes its file before F3 is pressed, because the viewer is expected to open
        // with the file the form holds at that moment.
        form.takeInputFile(fixture("formaldehyde.mno").toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Qt matches a window's shortcuts only while that window is active, so being exposed is
        // not enough before the key is sent.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F3);
        ViewerWindow* viewer = nullptr;
        // The form gives no pointer to the viewer, so it is looked for among the application's
        // top-level windows. The lambda runs repeatedly while events are handled and leaves the
        // visible viewer in the variable.
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<ViewerWindow*>(window); found && found->isVisible())
                    viewer = found;
            return viewer != nullptr;
        }, 10000));
        QCOMPARE(viewer->fileName(), QFileInfo(fixture("formaldehyde.mno")).absoluteFilePath());
        // openViewer was not used here, so the surface has to be waited for before the orbital is
        // read.
        QVERIFY(QTest::qWaitFor([&] { return viewer->shownGeneration() == viewer->requestedGeneration(); }, 60000));
        QCOMPARE(viewer->view->orbital()->request.moNumber, 6);
        // The form's context menu offers the same.
        QCOMPARE(form.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(form.actions().size(), 1);
        QCOMPARE(form.actions().first()->text(), QStringLiteral("Open in Viewer"));
        // The viewer is a window apart from the form and is closed explicitly, so it is not left
        // on the screen for the next test.
        viewer->close();
        QVERIFY(messages.shown.empty());
    }

    void everyActionHasAShortcutAndATip()
    {
        // No file is opened: the actions and controls must have their tips from construction.
        ViewerWindow window;
        for (QAction* action : {window.openAction, window.savePictureAction, window.exportAction,
                                window.saveSheetAction, window.resetViewAction, window.classicFormAction,
                                window.quitAction}) {
            QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
            // The tip must name the shortcut as the platform writes it, so changing a key without
            // its tip fails.
            QVERIFY2(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
                     qPrintable(action->toolTip()));
        }
        // The list's type is spelled out because the pointers are to different widget classes,
        // from which no common element type can be deduced.
        for (QWidget* control : std::initializer_list<QWidget*>{window.thresholdSlider, window.thresholdEdit,
                                                                window.scaleSpin, window.structureCheck,
                                                                window.opacitySlider, window.positiveButton,
                                                                window.negativeButton, window.orbitalList})
            QVERIFY(!control->toolTip().isEmpty());
    }

    void unreadableFileIsRefusedAndNothingChanges()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        // The call returns with the message still open, which is how the box can be found
        // afterwards as the window's child. A box that blocked inside openFile would hang the test
        // here.
        QVERIFY(!window->openFile(fixture("pm3r.txt")));
        auto* box = window->findChild<QMessageBox*>(QStringLiteral("problem"));
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("holds no orbital")));
        box->close();
        // The name and the ten rows are still those of formaldehyde, so a file is taken over only
        // after it has been read successfully.
        QCOMPARE(window->fileName(), QFileInfo(fixture("formaldehyde.mno")).absoluteFilePath());
        QCOMPARE(window->listModel->rowCount(), 10);
    }

    void savedPictureMatchesTheView_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("formaldehyde") << QStringLiteral("formaldehyde.mno");
        QTest::newRow("benzene") << QStringLiteral("benzene.mno");
        QTest::newRow("glycine") << QStringLiteral("glycine.mno");
        QTest::newRow("pyridine-pm7") << QStringLiteral("../../examples/pyridine-pm7.out");
        QTest::newRow("water-molden") << QStringLiteral("gto/psi4/water-tz-pure/water-tz-pure.molden");
    }

    void savedPictureMatchesTheView()
    {
        QFETCH(QString, file);
        // The temporary UTF-8 bytes live until the end of this statement, long enough for
        // openViewer, which does not keep the pointer.
        auto window = openViewer(file.toUtf8().constData());
        QVERIFY(window);
        window->structureCheck->setChecked(false); // the lobes' silhouettes alone
        // Turned and zoomed away from the picture's own view.
        QTest::mousePress(window->view, Qt::LeftButton, {}, QPoint(200, 150));
        // A single move of 40 pixels right and 40 down, so the view turns about both axes and a
        // picture taken from the default camera would not match.
        QTest::mouseMove(window->view, QPoint(240, 190));
        QTest::mouseRelease(window->view, Qt::LeftButton, {}, QPoint(240, 190));
        const QImage view = frame(*window);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("view.png"));
        PictureChoice choice;
        // The picture gets the view's own size, so silhouettes can be compared pixel by pixel.
        choice.width = viewWidth;
        choice.height = viewHeight;
        const OrbitalEntry& entry = window->listModel->table().entries[window->orbitalList->currentIndex().row()];
        // Look and pose are taken from the view as it stands after the drag. An empty string means
        // success; otherwise it is the message to show.
        const std::string error = savePictureFromView(*window->view->orbital(), entry, window->view->look(),
                                                      window->view->pose(), choice, path.toStdString());
        QVERIFY2(error.empty(), error.c_str());
        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
        // This also catches a picture that could not be loaded, since a null image has no size,
        // and it must precede silhouetteOverlap, which reads both images over the same range.
        QCOMPARE(picture.size(), view.size());
        const double overlap = silhouetteOverlap(view, picture);
        qInfo("%s: lobe silhouettes' IoU %.3f", qPrintable(file), overlap);
        // Two renderers smooth and round edges differently, so the silhouettes need not be equal;
        // a wrong pose or zoom shifts far more than a tenth of the area.
        QVERIFY2(overlap >= 0.9, qPrintable(QStringLiteral("IoU %1").arg(overlap)));
    }

    void fileIsReadWhileTheWindowGoesOnAndCanBeCancelled()
    {
        // The window is made directly, not by openViewer, because the state before a file is
        // opened is what is tested first.
        ViewerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing to save before a file is shown.
        QVERIFY(!window.savePictureAction->isEnabled());
        QVERIFY(!window.exportAction->isEnabled());
        QVERIFY(!window.saveSheetAction->isEnabled());
        // Events are handled while the file is read: a timer fires and sees the reading.
        bool sawReading = false;
        // The timer is set before openFile and can fire only when events are handled. As openFile
        // returns after the reading is over, a true value shows that events ran inside the call.
        QTimer::singleShot(0, &window, [&] { sawReading = window.reading() && window.cancelReadingButton->isVisible(); });
        QVERIFY(window.openFile(fixture("formaldehyde.mno")));
        QVERIFY(sawReading);
        QVERIFY(!window.reading() && !window.cancelReadingButton->isVisible());
        QVERIFY(window.savePictureAction->isEnabled() && window.saveSheetAction->isEnabled());
        // Cancelled while read: the file shown stays.
        QTimer::singleShot(0, &window, [&] { window.cancelReading(); });
        // openFile gives false for a cancelled reading, as it does for a refused file, and the
        // name and rows shown stay those of the previous file.
        QVERIFY(!window.openFile(fixture("benzene.mno")));
        QCOMPARE(window.fileName(), QFileInfo(fixture("formaldehyde.mno")).absoluteFilePath());
        QCOMPARE(window.listModel->rowCount(), 10);
        // A second file opened while the first is read wins.
        bool second = false;
        // The inner openFile runs from within the outer one. The inner returns true, the outer
        // then returns false, and the window must hold the inner one's file, not the one whose
        // call returns last.
        QTimer::singleShot(0, &window, [&] { second = window.openFile(fixture("benzene.mno")); });
        QVERIFY(!window.openFile(fixture("glycine.mno")));
        QVERIFY(second);
        QCOMPARE(window.fileName(), QFileInfo(fixture("benzene.mno")).absoluteFilePath());
    }

    void thresholdRefusalsAreShownAndACommaIsTaken()
    {
        ViewerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // setText does not emit editingFinished, which a user's Enter or loss of focus would, so
        // the signal is sent by hand. The text is judged on that signal.
        const auto type = [&](const QString& text) {
            window.thresholdEdit->setText(text);
            emit window.thresholdEdit->editingFinished();
        };
        // The comma is a decimal point here, giving 0.02. This differs from realFieldValue of the
        // classic form, where a comma ends the number.
        type(QStringLiteral("0,02"));
        QVERIFY(!window.thresholdProblem->isVisible());
        QCOMPARE(window.thresholdSlider->value(), ThresholdScale::positionOf(0.02));
        type(QStringLiteral("0"));
        QVERIFY(window.thresholdProblem->isVisible());
        QVERIFY(window.thresholdProblem->text().contains(QStringLiteral("above 0")));
        QCOMPARE(window.thresholdEdit->text(), QStringLiteral("0")); // kept to be mended
        // A refused text leaves the slider at the last accepted value, so the surface and the
        // field may differ until the text is mended.
        QCOMPARE(window.thresholdSlider->value(), ThresholdScale::positionOf(0.02));
        type(QStringLiteral("-0.05"));
        QVERIFY(window.thresholdProblem->text().contains(QStringLiteral("minus sign")));
        // A valid value both takes effect and clears the message left by the refusal before it.
        type(QStringLiteral("0.1"));
        QVERIFY(!window.thresholdProblem->isVisible());
        QCOMPARE(window.thresholdSlider->value(), ThresholdScale::positionOf(0.1));
    }

    void diagramLabelsDoNotOverprint_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("water all-electron") << QStringLiteral("gto/psi4/water-tz-pure/water-tz-pure.molden");
        QTest::newRow("OH UHF") << QStringLiteral("gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk");
        QTest::newRow("benzyl UHF") << QStringLiteral("mopac22/benzyl-uhf.out");
    }

    void diagramLabelsDoNotOverprint()
    {
        QFETCH(QString, file);
        auto window = openViewer(file.toUtf8().constData());
        QVERIFY(window);
        // In the window's own font, at its size and narrowed.
        for (const QSize size : {window->levelDiagram->size(), QSize(160, 170)}) {
            // Both sizes were put into the list before the loop began, so the first is the
            // diagram's original size. The layout is asked for after the resize, as it depends on
            // the size.
            window->levelDiagram->resize(size);
            const LevelLayout layout = window->levelDiagram->currentLayout();
            // With fewer than two texts the pair loops below would pass without comparing
            // anything. Three texts give three pairs: 0-1, 0-2 and 1-2.
            QVERIFY(layout.texts.size() >= 3);
            for (std::size_t i = 0; i < layout.texts.size(); ++i)
                for (std::size_t j = i + 1; j < layout.texts.size(); ++j)
                    QVERIFY2(!layout.texts[i].rect.intersects(layout.texts[j].rect),
                             (layout.texts[i].text + " / " + layout.texts[j].text).c_str());
        }
    }

    void atomsArePickedAndMeasured()
    {
        auto window = openViewer("gto/psi4/water-tz-pure/water-tz-pure.molden");
        QVERIFY(window);
        const auto& shown = window->view->orbital();
        QVERIFY(shown && shown->molecule);
        // A click on the oxygen's ball as the view draws it. Psi4's input gave
        // O-H 0.9578 A and H-O-H 104.48 degrees, so O-H-H is (180 - 104.48) / 2.
        double x = 0, y = 0;
        // Atoms count from 0 here and from 1 in the labels, so atom 0 is O1. The position uses the
        // scale the surface was requested with, so it lies in the same coordinates as the drawn
        // molecule.
        QVERIFY(window->view->camera().project(atomPosition(*shown->molecule, shown->request.scale, 0), viewWidth,
                                               viewHeight, x, y));
        QTest::mouseClick(window->view, Qt::LeftButton, {}, QPoint(qRound(x), qRound(y)));
        QCOMPARE(window->pickedAtoms(), std::vector<int>{0});
        QVERIFY(window->measureLabel->text().startsWith(QStringLiteral("O1  (")));
        // Picks add up in order: one atom shows its position, two their distance, three the angle
        // at the second. Here H2 is the middle atom, so the angle is 75.52 / 2 = 37.76, shown as
        // 37.8. The distance 0.9578 is shown as 0.958.
        window->pickAtom(1);
        QCOMPARE(window->measureLabel->text(), QStringLiteral("O1 - H2  0.958 A"));
        window->pickAtom(2);
        QCOMPARE(window->measureLabel->text(), QStringLiteral("O1 - H2 - H3  37.8 deg"));
        // An index of -1 stands for no atom and clears the picks.
        window->pickAtom(-1);
        QVERIFY(window->pickedAtoms().empty());
    }

    void settingsAreRemembered()
    {
        {
            // The inner block ends the first window's life before the second is built, so the
            // values can reach the second one only through the stored settings.
            ViewerWindow window;
            window.show();
            window.opacitySlider->setValue(55);
            window.structureCheck->setChecked(false);
            window.scaleSpin->setValue(11);
            window.setThreshold(0.037);
            // Index 1 is the mode that encloses a share. The threshold set just before must
            // survive the change of mode, as the second window is asked for both.
            window.thresholdModeCombo->setCurrentIndex(1);
            window.enclosePercentSpin->setValue(85.0);
            window.close();
        }
        ViewerWindow again;
        QCOMPARE(again.opacitySlider->value(), 55);
        QVERIFY(!again.structureCheck->isChecked());
        QCOMPARE(again.scaleSpin->value(), 11);
        QCOMPARE(again.thresholdEdit->text(), QStringLiteral("0.037"));
        QCOMPARE(again.thresholdModeCombo->currentIndex(), 1);
        QCOMPARE(again.enclosePercentSpin->value(), 85.0);
        // Back to the defaults for the tests that follow.
        QSettings().remove(QStringLiteral("viewer"));
    }

    void cancelledSheetLeavesNothing()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        QTemporaryDir folder;
        // The path is set in advance, so the action can run without asking for one.
        window->sheetPathForTests = folder.filePath(QStringLiteral("sheet.png"));
        window->orbitalList->selectAll();
        window->saveSheetAction->trigger();
        // The action returns while the sheet is still being made, which leaves time to find the
        // progress dialog and cancel. Its maximum of 10 is one step for each selected orbital.
        QVERIFY(window->sheetRunning());
        auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("sheetProgress"));
        QVERIFY(progress);
        QCOMPARE(progress->maximum(), 10);
        QPushButton* cancel = nullptr;
        // QProgressDialog has no accessor for its cancel button, so it is found among the children
        // by its text.
        for (QPushButton* button : progress->findChildren<QPushButton*>())
            if (button->text().contains(QStringLiteral("Cancel")))
                cancel = button;
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Cancelling is a request: the work stops some time later, and the folder may be looked at
        // only after that.
        QVERIFY(QTest::qWaitFor([&] { return !window->sheetRunning(); }, 60000));
        // Hidden files and folders are listed too, so a temporary file under a dotted name would
        // be found as well as a half-written sheet.
        const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    // The window and its dialogs within the screen whatever the scale factor:
    // the ctest entry gui.ViewerWindowTest.scaled runs this with
    // QT_SCALE_FACTOR=2 on a 1280x800 screen, where the screen is 640x400.
    void windowOpensWithinTheScreen()
    {
        ViewerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The available area leaves out panels and docks, and the frame geometry includes the
        // title bar and borders, so the whole window has to fit. Both are in scaled units, which
        // is why they can be compared at a scale factor of 2.
        const QRect screen = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        QVERIFY2(screen.contains(frame),
                 qPrintable(QStringLiteral("window %1x%2+%3+%4 on a screen of %5x%6")
                                .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
                                .arg(screen.width()).arg(screen.height())));
    }

    // The threshold chosen to enclose a share of |psi|^2, as --enclose
    // chooses it: shown beside the field, in the summary, and undone by
    // going back to a value of |psi|.
    void thresholdCanEncloseAShare()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        // Index 1 switches from a value of |psi| to an enclosed share. Either change may request a
        // surface; the wait below covers the last one.
        window->thresholdModeCombo->setCurrentIndex(1);
        window->enclosePercentSpin->setValue(80.0);
        QVERIFY(waitForSurface(*window));
        QVERIFY(window->enclosePercentSpin->isVisible() && !window->thresholdEdit->isVisible());
        QVERIFY(!window->thresholdSlider->isEnabled());
        // Kept in a variable of its own, not as a reference to what the view holds, because it is
        // compared with the 95% surface later.
        const auto shown = window->view->orbital();
        QVERIFY(shown);
        // The percentage of the field becomes a fraction in the request: 80.0 gives 0.8. The share
        // reached is measured on the grid, so it is given a tolerance of 0.02.
        QCOMPARE(shown->request.enclose, 0.8f);
        QVERIFY2(std::fabs(shown->enclosed - 0.8) < 0.02, qPrintable(QString::number(shown->enclosed)));
        // 0.05 is the default threshold; finding it here would mean the share had not been used to
        // choose one.
        QVERIFY(shown->request.threshold > 0.0f && shown->request.threshold != 0.05f);
        const QString level = QString::fromStdString(surfaceLevelText(*shown));
        QVERIFY2(level.contains(QStringLiteral("(encloses 8")), qPrintable(level));
        QVERIFY(window->chosenThresholdLabel->text().contains(level));
        QVERIFY2(window->viewSummary().contains(QStringLiteral("enclosing 80.0% of |psi|^2 at |psi| = 0.0")),
                 qPrintable(window->viewSummary()));
        // A larger share, a lower threshold.
        window->enclosePercentSpin->setValue(95.0);
        QVERIFY(waitForSurface(*window));
        QVERIFY(window->view->orbital()->request.threshold < shown->request.threshold);
        window->thresholdModeCombo->setCurrentIndex(0);
        QVERIFY(waitForSurface(*window));
        // Going back to index 0 brings the old value of |psi| again, not the one found for the
        // share, and an enclosed share of 0 marks that none was asked for.
        QCOMPARE(window->view->orbital()->request.threshold, 0.05f);
        QCOMPARE(window->view->orbital()->enclosed, 0.0);
        QVERIFY(window->viewSummary().contains(QStringLiteral("threshold 0.05")));
    }

    // More than a dozen orbitals: the window asks first. No renders nothing
    // and leaves nothing; Yes starts the sheet, which Cancel stops at once.
    void longSheetIsAskedFirst()
    {
        auto window = openViewer("benzene.mno");
        QVERIFY(window);
        // Guards the test's own premise: with fewer rows than the limit no question would appear
        // and the checks below would mean nothing.
        QVERIFY(window->listModel->rowCount() > ViewerWindow::sheetQuestionAbove);
        QTemporaryDir folder;
        window->sheetPathForTests = folder.filePath(QStringLiteral("sheet.png"));
        window->orbitalList->selectAll();
        // Has to be called before the action is triggered: the question blocks inside trigger(),
        // and the timer fires in the box's own event loop to press the button. The button is
        // captured by value because the parameter is gone by then; the text goes to the caller's
        // variable.
        const auto answer = [&](QMessageBox::StandardButton button, QString& question) {
            QTimer::singleShot(0, window.get(), [&, button] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Without a box the question stays empty, and the caller's check on it fails.
                if (!box)
                    return;
                question = box->text();
                box->button(button)->click();
            });
        };
        const auto leftBehind = [&] {
            return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        QString question;
        answer(QMessageBox::No, question);
        window->saveSheetAction->trigger();
        QVERIFY2(question.contains(QString::number(window->listModel->rowCount())), qPrintable(question));
        QVERIFY(!window->sheetRunning());
        QVERIFY(!window->findChild<QProgressDialog*>(QStringLiteral("sheetProgress")));
        QVERIFY2(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char(' '))));

        // Emptied so that the text found afterwards must come from the second box.
        question.clear();
        answer(QMessageBox::Yes, question);
        window->saveSheetAction->trigger();
        QVERIFY(!question.isEmpty());
        QVERIFY(window->sheetRunning());
        // The same end as the Cancel button in cancelledSheetLeavesNothing, reached by a direct
        // call. The folder is again checked only once the sheet has stopped.
        window->stopSheet();
        QVERIFY(QTest::qWaitFor([&] { return !window->sheetRunning(); }, 60000));
        QVERIFY2(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char(' '))));
    }
};

} // namespace

// Registers the class with the shared GUI test program. The moc output is included below because a
// class with Q_OBJECT defined in a source file needs its generated code in the same file.
ORBISCRIBE_GUI_TEST(ViewerWindowTest)
#include "ViewerWindowTest.moc"
