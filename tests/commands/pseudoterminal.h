#pragma once

// A pseudo-terminal for a program's standard error, output or input, read as a person would see it.

#include <QByteArray>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

class Terminal {
public:
    Terminal() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        close(master);
        close(slave);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void becomeStandardErrorOf(QProcess& program) const {
        program.setChildProcessModifier([fd = slave] { dup2(fd, STDERR_FILENO); });
    }
    // Without the terminal's own line-end translation, so that what is read is what was written.
    void becomeRawStandardOutputOf(QProcess& program) const {
        termios settings{};
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
        program.setChildProcessModifier([fd = slave] { dup2(fd, STDOUT_FILENO); });
    }
    // In a process group of its own, as a shell starts a job, so that Ctrl+Z can stop it.
    void becomeStandardInputOf(QProcess& program) const {
        program.setChildProcessModifier([fd = slave] {
            setpgid(0, 0);
            dup2(fd, STDIN_FILENO);
        });
    }
    QByteArray read() {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        return shown;
    }
    // Waits until `text` has been shown `times` times in all; false when the program ended first.
    bool waitUntilShown(const QByteArray& text, QProcess& program, qsizetype times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (read().count(text) < times) {
            if (program.state() != QProcess::Running || std::chrono::steady_clock::now() > deadline)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    void type(const QByteArray& keys) const {
        if (::write(master, keys.constData(), std::size_t(keys.size())) != keys.size())
            throw std::runtime_error("the terminal took no keys");
    }
    bool echoes() const {
        termios modes{};
        if (tcgetattr(slave, &modes) != 0)
            throw std::runtime_error("the terminal's modes could not be read");
        return (modes.c_lflag & ECHO) != 0;
    }

private:
    int master = -1;
    int slave = -1;
    QByteArray shown;
};
