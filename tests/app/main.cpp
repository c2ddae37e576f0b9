// Entry of the window tests: one application object for all of them (the
// program's own QApplication, so errors leaving handlers are caught as in the
// program; run with QT_QPA_PLATFORM=offscreen), then GoogleTest.
#include "app/SchichtwartApplication.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    // The recent files go to a settings folder of this run, not the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    TSchichtwartApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
