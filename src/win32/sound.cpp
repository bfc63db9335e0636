// PlaySoundA: a wave file is handed to the desktop's sound player, which
// runs beside the program so that the window never waits (a new sound
// stops the one playing); without the file (or without a player) the
// desktop's alert sound is asked for instead.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

#include "win32/internal.h"
#include "win32/win32_qt.h"

namespace w32 {
namespace {

// The file named, as given or with backslashes read as directory separators.
QString existing_file(const std::string& name)
{
    const QString n = qstr(name);
    if (QFileInfo(n).isFile())
        return n;
    QString s = n;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s != n && QFileInfo(s).isFile())
        return s;
    return {};
}

}  // namespace

void stop_sound()
{
    std::unique_ptr<QProcess>& p = layer().sound_player;
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(200);
    }
    p.reset();
}

namespace {

bool start_player(const QString& file)
{
    stop_sound();
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (exe.isEmpty())
            continue;
        QStringList args;
        if (QLatin1String(player) == QLatin1String("aplay"))
            args << QStringLiteral("-q");
        args << file;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(exe, args);  // returns at once; the player runs beside the program
        if (p->state() == QProcess::NotRunning && p->error() == QProcess::FailedToStart)
            continue;
        layer().sound_player = std::move(p);
        return true;
    }
    return false;
}

}  // namespace

}  // namespace w32

using namespace w32;

const std::vector<win32_sound_request>& win32_sound_requests()
{
    return layer().sound_requests;
}
void win32_set_sound_output(bool enabled)
{
    layer().sound_output = enabled;
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags)
{
    win32_sound_request r;
    r.flags = flags;
    if (!sound) {  // stop request: nothing plays in the background to stop
        layer().sound_requests.push_back(r);
        return TRUE;
    }
    r.name = sound;
    QString file;
    if (flags & SND_FILENAME)
        file = existing_file(r.name);
    r.file_found = !file.isEmpty();
    if (r.file_found)
        r.played_file = layer().sound_output ? start_player(file) : true;
    if (!r.played_file && !(flags & SND_NODEFAULT)) {
        r.played_default = true;
        if (layer().sound_output && QCoreApplication::instance())
            QApplication::beep();
    }
    layer().sound_requests.push_back(r);
    return r.played_file || r.played_default ? TRUE : FALSE;
}
