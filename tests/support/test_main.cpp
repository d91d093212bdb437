// Test entry: widgets run offscreen unless a display platform is asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "core/wait.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UseQtEventDispatcher();  // as the programs do
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
