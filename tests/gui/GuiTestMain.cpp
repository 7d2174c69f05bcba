/*
 * Runs the test classes that registerGuiTest collected before main began, one after another under
 * a single QApplication, and returns the sum of their failures. A first argument without a leading
 * dash picks one class by name and is removed before the rest goes to QTest::qExec.
 */
#include "GuiTestRegistry.h"

#include "gui/OrbiscribeApplication.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, GuiTestFactory>>& registry()
{
    // A function-local static is built on first use, so static initialisers in other files can
    // register whatever their order.
    static std::vector<std::pair<const char*, GuiTestFactory>> tests;
    return tests;
}

} // namespace

bool registerGuiTest(const char* name, GuiTestFactory factory)
{
    registry().emplace_back(name, factory);
    return true;
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    orbiscribe::applyApplicationStyle(application);
    // The windows remember their settings: in a folder of the run's own,
    // never the user's.
    QTemporaryDir settingsFolder;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());

    const char* only = nullptr;
    std::vector<char*> arguments(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        arguments.erase(arguments.begin() + 1);
    }
    int failures = 0;
    bool ran = false;
    for (const auto& [name, factory] : registry()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        ran = true;
        const std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
    }
    // A name that matches no class runs nothing and returns 1, so a misspelt name does not pass.
    return ran ? failures : 1;
}
