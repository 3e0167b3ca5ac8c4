#include <gtest/gtest.h>

#include <QApplication>

#include "support/FakeSpeech.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Window tests run offscreen unless a display is asked for explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No window test speaks through the machine's speech service.
    FakeSpeech silent;
    return RUN_ALL_TESTS();
}
