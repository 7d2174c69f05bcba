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
#include "viewer/ThresholdScale.h"

#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace orbiscribe;

namespace {

constexpr int viewWidth = 480;
constexpr int viewHeight = 360;

QString fixture(const char* name) { return QStringLiteral(ORBISCRIBE_TEST_DATA "/") + QLatin1String(name); }

// Red and blue as the lobes are lit: the hue's channel well above the others.
bool isRed(QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60; }
bool isBlue(QRgb p) { return qBlue(p) > qGreen(p) + 60 && qBlue(p) > qRed(p) + 60; }
// Anything that is not the white background.
bool isContent(QRgb p) { return 255 - std::min({qRed(p), qGreen(p), qBlue(p)}) > 40; }

struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool holds(double x, double y) const { return x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2; }
};

// Where a lobe's vertices land in the view, by the camera's own projection.
Box projectedBox(const ViewCamera& camera, const ViewMesh& mesh)
{
    Box box;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += ViewMesh::floatsPerVertex) {
        double x = 0, y = 0;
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

struct Counts {
    int red = 0;
    int blue = 0;
    int redInside = 0;
    int blueInside = 0;
};

Counts countLobes(const QImage& image, const Box& positive, const Box& negative)
{
    Counts counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (isRed(p)) {
                ++counts.red;
                counts.redInside += positive.holds(x, y);
            } else if (isBlue(p)) {
                ++counts.blue;
                counts.blueInside += negative.holds(x, y);
            }
        }
    }
    return counts;
}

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
    return either ? double(both) / double(either) : 0.0;
}

class ViewerWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewerWindow> openViewer(const char* file)
    {
        auto window = std::make_unique<ViewerWindow>();
        window->view->setFixedSize(viewWidth, viewHeight);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        if (!window->openFile(fixture(file)))
            return nullptr;
        if (!waitForSurface(*window))
            return nullptr;
        return window;
    }

    static bool waitForSurface(ViewerWindow& window)
    {
        return QTest::qWaitFor([&] { return window.shownGeneration() == window.requestedGeneration(); }, 60000);
    }

    static QImage frame(ViewerWindow& window)
    {
        return window.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        QOpenGLContext context;
        if (!context.create())
            QSKIP("No OpenGL context: run under Xvfb (xvfb-run) with Mesa");
    }

    void homoShowsBothLobesWhereTheOrbitalIs()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        const OrbitalEntry& homo = window->listModel->table().entries[window->orbitalList->currentIndex().row()];
        QCOMPARE(QString::fromStdString(homo.label), QStringLiteral("HOMO"));
        QCOMPARE(window->view->orbital()->request.moNumber, 6); // six filled levels
        const QImage image = frame(*window);
        QCOMPARE(image.size(), QSize(viewWidth, viewHeight));
        const auto& shown = *window->view->orbital();
        const Counts counts = countLobes(image, projectedBox(window->view->camera(), *shown.positive),
                                         projectedBox(window->view->camera(), *shown.negative));
        QVERIFY2(counts.red > 500, qPrintable(QString::number(counts.red)));
        QVERIFY2(counts.blue > 500, qPrintable(QString::number(counts.blue)));
        // Lobe colours only where the lobes project to.
        QVERIFY(counts.redInside > 0.98 * counts.red);
        QVERIFY(counts.blueInside > 0.98 * counts.blue);
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("HOMO")));
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("threshold 0.05")));
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("eV")));
    }

    void dragTurnsTheView()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        const QImage before = frame(*window);
        const PictureCamera start = window->view->camera().frame();
        QTest::mousePress(window->view, Qt::LeftButton, {}, QPoint(200, 180));
        for (int x = 210; x <= 300; x += 10)
            QTest::mouseMove(window->view, QPoint(x, 180));
        QTest::mouseRelease(window->view, Qt::LeftButton, {}, QPoint(300, 180));
        const PictureCamera turned = window->view->camera().frame();
        // 100 pixels across 360: 50 degrees about the view's up axis.
        const double cosine = start.view[0] * turned.view[0] + start.view[1] * turned.view[1] +
                              start.view[2] * turned.view[2];
        QVERIFY2(std::abs(cosine - std::cos(50.0 * M_PI / 180.0)) < 1e-6, qPrintable(QString::number(cosine)));
        QVERIFY(frame(*window) != before);
        window->resetViewAction->trigger();
        QCOMPARE(window->view->camera().frame().view, start.view);
    }

    void thresholdSliderChangesTheSurface()
    {
        auto window = openViewer("formaldehyde.mno");
        QVERIFY(window);
        const std::size_t before = window->view->orbital()->surface->positive.vertices.size();
        const QImage imageBefore = frame(*window);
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
        window->orbitalList->setFocus();
        QTest::keyClick(window->orbitalList, Qt::Key_Down);
        QVERIFY(waitForSurface(*window));
        QCOMPARE(window->view->orbital()->request.moNumber, 7);
        QTest::keyClick(window->orbitalList, Qt::Key_Up);
        QTest::keyClick(window->orbitalList, Qt::Key_Up);
        QVERIFY(waitForSurface(*window));
        QCOMPARE(window->view->orbital()->request.moNumber, 5);
        QVERIFY(window->view->accessibleDescription().contains(QStringLiteral("HOMO-1")));
    }

    void classicFormOpensTheViewerWithoutMovingAControl()
    {
        testing::ScriptedFileDialogs dialogs;
        testing::RecordingMessageBoxes messages;
        TForm1 form(dialogs, messages);
        QList<QRect> before;
        for (const QWidget* child : form.findChildren<QWidget*>())
            before.append(child->geometry());
        attachViewerToForm(form, dialogs, messages);
        QList<QRect> after;
        for (const QWidget* child : form.findChildren<QWidget*>())
            after.append(child->geometry());
        QCOMPARE(after, before);
        QCOMPARE(form.size(), QSize(267, 314));
        form.takeInputFile(fixture("formaldehyde.mno").toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F3);
        ViewerWindow* viewer = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<ViewerWindow*>(window); found && found->isVisible())
                    viewer = found;
            return viewer != nullptr;
        }, 10000));
        QCOMPARE(viewer->fileName(), QFileInfo(fixture("formaldehyde.mno")).absoluteFilePath());
        QVERIFY(QTest::qWaitFor([&] { return viewer->shownGeneration() == viewer->requestedGeneration(); }, 60000));
        QCOMPARE(viewer->view->orbital()->request.moNumber, 6);
        // The form's context menu offers the same.
        QCOMPARE(form.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(form.actions().size(), 1);
        QCOMPARE(form.actions().first()->text(), QStringLiteral("Open in Viewer"));
        viewer->close();
        QVERIFY(messages.shown.empty());
    }

    void everyActionHasAShortcutAndATip()
    {
        ViewerWindow window;
        for (QAction* action : {window.openAction, window.savePictureAction, window.exportAction,
                                window.saveSheetAction, window.resetViewAction, window.classicFormAction,
                                window.quitAction}) {
            QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
            QVERIFY2(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
                     qPrintable(action->toolTip()));
        }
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
        QVERIFY(!window->openFile(fixture("pm3r.txt")));
        auto* box = window->findChild<QMessageBox*>(QStringLiteral("problem"));
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("holds no orbital")));
        box->close();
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
        auto window = openViewer(file.toUtf8().constData());
        QVERIFY(window);
        window->structureCheck->setChecked(false); // the lobes' silhouettes alone
        // Turned and zoomed away from the picture's own view.
        QTest::mousePress(window->view, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseMove(window->view, QPoint(240, 190));
        QTest::mouseRelease(window->view, Qt::LeftButton, {}, QPoint(240, 190));
        const QImage view = frame(*window);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("view.png"));
        PictureChoice choice;
        choice.width = viewWidth;
        choice.height = viewHeight;
        const OrbitalEntry& entry = window->listModel->table().entries[window->orbitalList->currentIndex().row()];
        const std::string error = savePictureFromView(*window->view->orbital(), entry, window->view->look(),
                                                      window->view->pose(), choice, path.toStdString());
        QVERIFY2(error.empty(), error.c_str());
        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), view.size());
        const double overlap = silhouetteOverlap(view, picture);
        qInfo("%s: lobe silhouettes' IoU %.3f", qPrintable(file), overlap);
        QVERIFY2(overlap >= 0.9, qPrintable(QStringLiteral("IoU %1").arg(overlap)));
    }
};

} // namespace

ORBISCRIBE_GUI_TEST(ViewerWindowTest)
#include "ViewerWindowTest.moc"
