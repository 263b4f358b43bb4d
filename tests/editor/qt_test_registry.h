// Several Qt Test classes in one program: each test source registers its class here in place of
// QTEST_MAIN, and the program's first argument names the class to run (qt_test_main.cpp), so each
// class still runs in a process of its own, with an application object made the way QTEST_MAIN
// makes it.
#pragma once

#include <QApplication>
#include <QTest>

#include <optional>

namespace lumbrisk::qt_tests {

using TRunTest = int (*)(int argc, char** argv);

// Adds a class to the program's table; a name given twice stops the program at start.
bool RegisterTest(const char* className, TRunTest run);

template <class TTestObject, bool WithApplication>
int RunTest(int argc, char** argv)
{
    QTest::Internal::callInitMain<TTestObject>();
    std::optional<QApplication> application;
    if constexpr (WithApplication) {
        application.emplace(argc, argv);
        application->setAttribute(Qt::AA_Use96Dpi, true);
    }
    TTestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace lumbrisk::qt_tests

// In place of QTEST_MAIN: the class runs with a QApplication.
#define LUMBRISK_QT_TEST(TestObject)                                                                                   \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool QtTestRegistered = lumbrisk::qt_tests::RegisterTest(                                   \
        TestObject::staticMetaObject.className(), &lumbrisk::qt_tests::RunTest<TestObject, true>);                     \
    }

// In place of QTEST_APPLESS_MAIN: the class runs without an application object.
#define LUMBRISK_QT_APPLESS_TEST(TestObject)                                                                           \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool QtTestRegistered = lumbrisk::qt_tests::RegisterTest(                                   \
        TestObject::staticMetaObject.className(), &lumbrisk::qt_tests::RunTest<TestObject, false>);                    \
    }
