// One Qt application for the whole test program, without sound output, and
// a state folder of its own: the program's last-session file never goes to
// the real home.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "win32/win32_qt.h"

namespace {

class qt_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "shell_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        app_->setQuitOnLastWindowClosed(false);
        win32_set_sound_output(false);
        state_ = new QTemporaryDir;
        ASSERT_TRUE(state_->isValid());
        setenv("XDG_STATE_HOME", state_->path().toUtf8().constData(), 1);
    }
    void TearDown() override
    {
        win32_reset();
        delete state_;
        state_ = nullptr;
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
    QTemporaryDir* state_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new qt_environment);

}  // namespace
