// The session writer's thread.
#include "work/session_writer.h"

#include <filesystem>
#include <utility>

#include "work/files.h"

// Passes file jobs from callers to one background thread through a single slot guarded by mutex_.
// queue overwrites whatever waits there, so only the newest path and job survive; run empties the
// slot, works with the lock released and reports through writes_, failure_ and done_. The
// destructor raises stop_ and urgent_, so run finishes a pending job without waiting for the
// interval, then returns and is joined.
session_writer::~session_writer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        urgent_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void session_writer::queue(const std::string& path, job what)
{
    {
        std::lock_guard lock(mutex_);
        path_ = path;
        job_ = std::move(what);
        pending_ = true;
        // The thread starts with the first job; under the lock, two callers cannot both start it.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void session_writer::submit(const std::string& path, std::string text)
{
    job j;
    j.text = std::move(text);
    queue(path, std::move(j));
}

void session_writer::submit(const std::string& path, const session_info& header, calc_document document)
{
    job j;
    j.has_document = true;
    j.header = header;
    j.document = std::move(document);
    queue(path, std::move(j));
}

void session_writer::remove(const std::string& path)
{
    job j;
    j.remove = true;
    queue(path, std::move(j));
}

void session_writer::flush()
{
    std::unique_lock lock(mutex_);
    if (!pending_ && !busy_)
        return;
    urgent_ = true;
    wake_.notify_all();
    // Both flags must be down, so a job queued by another thread meanwhile prolongs the wait.
    done_.wait(lock, [this] { return !pending_ && !busy_; });
    urgent_ = false;
}

std::string session_writer::take_failure()
{
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::string());
}

std::uint64_t session_writer::writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void session_writer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stop_; });
        if (!pending_)
            return;  // stopped with nothing left
        // at most one write per interval, unless a flush asks for it now
        wake_.wait_until(lock, last_ + SESSION_WRITE_INTERVAL, [this] { return urgent_; });
        // Taken only after the wait, so a newer job queued during it is the one written.
        const std::string path = std::move(path_);
        job j = std::exchange(job_, job());
        pending_ = false;
        // Raised under the same lock that lowers pending_, so flush cannot see both down before
        // the work is done.
        busy_ = true;
        lock.unlock();
        std::string reason;
        bool ok = true;
        if (j.remove) {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(path), ec);
        } else {
            if (j.has_document)
                j.text = session_file_text(j.header, write_document(j.document));
            ok = write_file_atomically(path, j.text, reason);
        }
        lock.lock();
        busy_ = false;
        ++writes_;
        last_ = std::chrono::steady_clock::now();
        // The first reason is kept until take_failure collects it; later ones are dropped.
        if (!ok && failure_.empty())
            failure_ = reason;
        if (!pending_)
            done_.notify_all();
    }
}
