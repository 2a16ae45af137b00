// Test entry: a real QApplication (offscreen for the headless suites, the
// private X server for the window suites), then every test.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, data and caches of this run live in a folder of its own: the
    // tests never read or change the user's (file dialogs remember folders,
    // the mark window keeps its default mark in the data folder).
    QTemporaryDir home;
    if (home.isValid()) {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, (home.path() + u'/' + QString::fromLatin1(variable)).toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik quillopix+"));
    return RUN_ALL_TESTS();
}
