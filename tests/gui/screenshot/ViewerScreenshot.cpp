// Takes the README's picture of the viewer: the window opened on a file,
// once its first surface is shown, grabbed by Qt (the OpenGL view included).
//
// Usage: viewer-screenshot INPUT OUTPUT.png [WIDTHxHEIGHT]   (under an X server)

#include "gui/OrbiscribeApplication.h"
#include "gui/ViewerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

long long processorMilliseconds() { return static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char* argv[])
{
    // From start-up to the first frame of the orbital, printed for measuring:
    // the clock's time and the processor time of every thread (a shared
    // machine's load lengthens the first, not the second).
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    orbiscribe::applyApplicationStyle(application);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: viewer-screenshot INPUT OUTPUT.png [WIDTHxHEIGHT]\n");
        return 2;
    }
    int width = 1180;
    int height = 640;
    if (arguments.size() > 3)
        std::sscanf(arguments.at(3).toUtf8().constData(), "%dx%d", &width, &height);
    orbiscribe::ViewerWindow window;
    window.resize(width, height);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.openFile(arguments.at(1)))
        return 1;
    std::printf("File read %lld ms after start-up (processor %lld ms)\n", static_cast<long long>(sinceStart.elapsed()),
                processorMilliseconds());
    QElapsedTimer timer;
    timer.start();
    while (!window.view->orbital() && timer.elapsed() < 60000)
        QTest::qWait(5);
    std::printf("First frame %lld ms after start-up (processor %lld ms)\n", static_cast<long long>(sinceStart.elapsed()),
                processorMilliseconds());
    while (window.shownGeneration() != window.requestedGeneration() && timer.elapsed() < 60000)
        QTest::qWait(5);
    std::printf("Frame at the chosen scale %lld ms after start-up (processor %lld ms)\n", static_cast<long long>(sinceStart.elapsed()),
                processorMilliseconds());
    QTest::qWait(300);
    if (!window.grab().toImage().save(arguments.at(2)))
        return 1;
    std::printf("Wrote %s\n", qPrintable(arguments.at(2)));
    return 0;
}
