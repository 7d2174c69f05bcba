#pragma once

#include <QObject>

#include <memory>

// The Qt Test classes of the window, run by one executable. The first
// argument may name one class; the rest goes to Qt Test.
using GuiTestFactory = std::unique_ptr<QObject> (*)();
bool registerGuiTest(const char* name, GuiTestFactory factory);

#define ORBISCRIBE_GUI_TEST(Class)                                                             \
    namespace {                                                                                \
    [[maybe_unused]] const bool Class##Registered = registerGuiTest(                           \
        #Class, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); });       \
    }
