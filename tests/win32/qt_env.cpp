// One Qt application for the whole test program.
#include <QApplication>

#include <gtest/gtest.h>

#include "win32/win32_qt.h"

namespace {

class qt_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "win32_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        app_->setQuitOnLastWindowClosed(false);
        win32_set_sound_output(false);
    }
    void TearDown() override
    {
        // The windows go first, because widgets must not outlive the QApplication.
        win32_reset();
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// Registration happens during static initialisation, before main runs the tests; googletest owns
// the object.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new qt_environment);

}  // namespace
