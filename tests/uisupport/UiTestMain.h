#pragma once

#include "app/QuarnelApp.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// The main of a screen test: web views draw as in the application, set before the application
// object exists, and test mode keeps the tests out of the user's preferences and caches.
#define QUARNEL_UI_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QuarnelApp::prepareRendering();                                                                      \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        QApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
