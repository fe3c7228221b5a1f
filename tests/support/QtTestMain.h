#pragma once
// main() of the Qt test executables: one QApplication (offscreen) for all
// tests of the executable.

#include <gtest/gtest.h>

#include <QApplication>

#define BRENNOT_QT_TEST_MAIN()                  \
    int main(int argc, char** argv)             \
    {                                           \
        ::testing::InitGoogleTest(&argc, argv); \
        QApplication app(argc, argv);           \
        return RUN_ALL_TESTS();                 \
    }
