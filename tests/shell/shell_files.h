// Files and message boxes in the shell's tests: reading and writing a test
// file whole, and the texts of the message boxes a command shows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
