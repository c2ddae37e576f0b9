// Entry of the window tests: one QApplication for all of them (run with
// QT_QPA_PLATFORM=offscreen), then GoogleTest.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
