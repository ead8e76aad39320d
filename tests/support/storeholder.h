#pragma once

// Another process that holds the settings store's SQLite lock, as a second program instance in
// the middle of a write does, until the test lets it go. It lets go by itself after a while, so
// that a call that waits for it much longer than allowed is told apart from one that gave up.

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class StoreHolder {
public:
    // begin is "BEGIN IMMEDIATE" (writers wait) or "BEGIN EXCLUSIVE" (readers wait too); change
    // is run inside that transaction and committed when the holder lets go.
    StoreHolder(const std::filesystem::path& store, const std::string& begin,
                const std::string& change = {}) {
        int held[2];
        int release[2];
        if (pipe(held) != 0 || pipe(release) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(held[0]);
            close(release[1]);
            _exit(hold(store, begin, change, held[1], release[0]));
        }
        close(held[1]);
        close(release[0]);
        m_release = release[1];
        char reply = 0;
        m_holding = m_child > 0 && read(held[0], &reply, 1) == 1;
        close(held[0]);
    }
    ~StoreHolder() { letGo(); }
    StoreHolder(const StoreHolder&) = delete;
    StoreHolder& operator=(const StoreHolder&) = delete;

    bool holding() const { return m_holding; }

    // Lets go and tells whether the holder still held the store when asked to, and committed.
    bool letGo() {
        if (m_child <= 0)
            return false;
        // A byte, not only the close: a process forked meanwhile may hold a copy of this end. A
        // holder that let go by itself already must fail the test, not kill it.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const bool asked = write(m_release, "r", 1) == 1;
        std::signal(SIGPIPE, previous);
        close(m_release);
        int status = 0;
        const bool exited = waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return asked && exited && WIFEXITED(status) && WEXITSTATUS(status) == kReleasedOnRequest;
    }

private:
    static constexpr int kReleasedOnRequest = 0;
    static constexpr int kReleasedByItself = 3;
    // Far longer than any call may wait, far shorter than the waits of old.
    static constexpr std::chrono::seconds kHoldAtMost{10};

    static int hold(const std::filesystem::path& store, const std::string& begin,
                    const std::string& change, int held, int release) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
            (!change.empty() &&
             sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK))
            return 1;
        if (write(held, "h", 1) != 1)
            return 1;
        pollfd waitForRelease{release, POLLIN, 0};
        const int ready = poll(&waitForRelease, 1,
                               static_cast<int>(std::chrono::milliseconds(kHoldAtMost).count()));
        const int outcome = ready > 0 ? kReleasedOnRequest : kReleasedByItself;
        // A program waiting for the store looks at it between its naps; the commit waits for
        // such a glance to end, as the program's own commits do.
        sqlite3_busy_timeout(db, static_cast<int>(std::chrono::milliseconds(kHoldAtMost).count()));
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK &&
                       sqlite3_close(db) == SQLITE_OK
                   ? outcome
                   : 1;
    }

    pid_t m_child = -1;
    int m_release = -1;
    bool m_holding = false;
};
