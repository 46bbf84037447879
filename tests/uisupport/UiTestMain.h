#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// The main of a screen test: the web engine wants shared GL contexts set before the application
// object exists, and test mode keeps the tests out of the user's preferences and caches.
#define QUARNEL_UI_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        QApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
