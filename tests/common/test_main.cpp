// Test entry: a real QApplication (offscreen for the headless suites, the
// private X server for the window suites), then every test.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik quillopix+"));
    return RUN_ALL_TESTS();
}
