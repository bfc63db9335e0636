// Answering modal dialogs in tests: the action runs from inside the
// dialog's own loop, once the dialog is shown.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

// Runs `act` on the next shown modal widget of type W (checked every few
// milliseconds while the event loop runs).
template <class W = QWidget>
void on_next_modal(std::function<void(W*)> act)
{
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, act] {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        t->stop();
        t->deleteLater();
        act(w);
    });
    t->start();
}

// Types a name (or a path) in a file dialog's name field, as the user does.
// QFileDialog::selectFile leaves that field alone while it has the focus,
// which it gets when its window is activated: sooner or later than the
// test's action, depending on the machine's load.
inline void type_file_name(QFileDialog* d, const QString& name)
{
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr) << "the file dialog's name field";
    field->setText(name);
}
