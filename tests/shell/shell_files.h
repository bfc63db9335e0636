// Files and message boxes in the shell's tests: reading and writing a test
// file whole, the texts of the message boxes a command shows, and a fixture
// with a folder of its own for the test's files and the program's state.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "shell_fixture.h"

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spit(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The texts of the message boxes shown while `act` runs, each answered
// with its button `answer`.
inline std::vector<std::string> boxes_during(const std::function<void()>& act, const char* answer = "OK")
{
    std::vector<std::string> texts;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        texts.push_back(box->text().toStdString());
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8(answer)) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << answer;
        box->buttons().front()->click();
    });
    watch.start();
    act();
    return texts;
}

// The program started with its state (the last session) in a folder of the
// test's, and a folder for the test's files.
class file_fixture : public shell_fixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(state.isValid());
        const char* before = std::getenv("XDG_STATE_HOME");
        state_before = before != nullptr ? before : "";
        setenv("XDG_STATE_HOME", state.path().toUtf8().constData(), 1);
        shell().save_hook = nullptr;
        shell_fixture::SetUp();
    }
    void TearDown() override
    {
        shell().save_hook = nullptr;
        shell_fixture::TearDown();
        // the program's own test folder again, not this test's, soon removed
        setenv("XDG_STATE_HOME", state_before.c_str(), 1);
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    QTemporaryDir state;
    std::string state_before;
};
