// Fixture of the tests of files: a document folder and a state folder of
// their own, file helpers, and message boxes answered as a user would.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell_fixture.h"

// Runs the built orvanel-calc on a file.
inline nlohmann::json run_calc(const std::string& file)
{
    std::string out;
    FILE* p = popen((std::string(ORVANEL_CALC_PATH) + " " + file).c_str(), "r");
    char buf[4096];
    for (std::size_t n; p != nullptr && (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    if (p != nullptr)
        pclose(p);
    return nlohmann::json::parse(out);
}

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

class Files : public shell_fixture {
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
    // This run's session file, once what it was handed is written.
    std::string session() const
    {
        flush_session();
        return shell().session_file;
    }
    // The work a session file holds.
    static std::string session_document(const std::string& file)
    {
        std::string doc, reason;
        EXPECT_TRUE(read_session_document(file, doc, reason)) << reason;
        return doc;
    }
    // "Reprendre une session…", then the k-th session (newest first) and
    // "Reprendre".
    static void recover(int k = 0)
    {
        send_command(shell().main, CMD_RECOVER);
        HWND d = shell().sessions_dialog;
        ASSERT_TRUE(IsWindow(d));
        CheckRadioButton(d, IDC_SESSION_FIRST, IDC_SESSION_LAST, IDC_SESSION_FIRST + k);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(IsWindow(d));
    }
    // Some work in every kind of setting.
    void make_work()
    {
        add_points({{100, 300}, {250, 120}, {400, 320}, {560, 150}, {650, 300}});
        send_command(main, CMD_C3);
        SendMessageA(dialog, WM_COMMAND, IDC_N_656MINC, 0);
        vscroll(IDC_WEIGHT_BAR, SB_THUMBPOSITION, 20000);
        vscroll(IDC_WEIGHT_BAR, SB_ENDSCROLL);
        send_command(main, CMD_START_TANGENT);
    }
    QTemporaryDir dir;
    QTemporaryDir state;
    std::string state_before;
};
