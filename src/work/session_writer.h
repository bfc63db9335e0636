#pragma once

// Writes this run's session file off the interface thread, so that a large
// work stays live: the newest text handed over is written (as files.h
// writes) at most once per SESSION_WRITE_INTERVAL, the texts handed over
// meanwhile replaced by newer ones; flush writes what is pending at once and
// waits for it (at every quit). The writer owns copies of the texts (or of
// the documents, whose text it makes itself) it is given, and touches
// nothing else.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "document/calc_document.h"
#include "work/sessions.h"

inline constexpr std::chrono::milliseconds SESSION_WRITE_INTERVAL{1000};

class session_writer {
public:
    session_writer() = default;
    session_writer(const session_writer&) = delete;
    session_writer& operator=(const session_writer&) = delete;
    ~session_writer();  // flushes, then ends the thread

    // The newest text of the file at path, to be written.
    void submit(const std::string& path, std::string text);
    // The session file of header and document, to be written; its text is
    // made on the writer's thread.
    void submit(const std::string& path, const session_info& header, calc_document document);
    // The file at path is to be removed (an empty work has nothing to keep).
    void remove(const std::string& path);
    // Writes what is pending now and waits until it is done.
    void flush();
    // The reason of the first write that failed since the last call, or empty.
    std::string take_failure();
    // Files written (or removed) so far.
    std::uint64_t writes();

private:
    // What is to be done with the file: written from its text, or from a
    // document whose text the thread makes, or removed.
    struct job {
        std::string text;
        bool has_document = false;
        session_info header;
        calc_document document;
        bool remove = false;
    };
    void run();
    void queue(const std::string& path, job what);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::thread thread_;
    bool pending_ = false;  // a job waits
    bool busy_ = false;     // a job is being written
    bool urgent_ = false;   // flush: no waiting for the interval
    bool stop_ = false;
    std::string path_;
    job job_;
    std::string failure_;
    std::uint64_t writes_ = 0;
    std::chrono::steady_clock::time_point last_{};
};
