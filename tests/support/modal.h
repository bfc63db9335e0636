// Answering modal dialogs in tests: the action runs from inside the
// dialog's own loop, once the dialog is shown.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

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
