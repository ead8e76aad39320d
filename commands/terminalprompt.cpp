#include "commands/terminalprompt.h"

#include "client/filedescriptor.h"
#include "commands/interruption.h"
#include "commands/passwordline.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the signal handler reads while the echo is off; changed only with its signals held.
int shownOn = STDERR_FILENO;
termios asFound{};
termios withoutEcho{};
const char* shownPrompt = nullptr;
std::size_t shownPromptLength = 0;

// Ctrl+Z and every signal that ends a program by default, as a supervisor or a resource limit
// sends them. Ctrl+C, SIGTERM and SIGALRM come through the interruption's pipe and end the wait
// instead.
constexpr std::array kRestoringSignals{SIGTSTP,   SIGQUIT, SIGHUP,  SIGUSR1, SIGUSR2,
                                       SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR};
std::array<struct sigaction, kRestoringSignals.size()> actionsBefore{};

void show(const char* text, std::size_t length) {
    [[maybe_unused]] const ssize_t written = write(shownOn, text, length);
}

void echoBack() {
    tcsetattr(STDIN_FILENO, TCSANOW, &asFound);
    // The line end that was typed but not shown.
    show("\n", 1);
}

void hideEcho() {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &withoutEcho);
    show(shownPrompt, shownPromptLength);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The signal's own action follows once the terminal is put back; only a stop returns here, when fg
// continues the program.
void echoBackAndResend(int signal) {
    const int savedErrno = errno;
    echoBack();
    handle(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    handle(signal, echoBackAndResend);
    hideEcho();
    errno = savedErrno;
}

// Keeps the handler from seeing the terminal half changed.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kRestoringSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &m_before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before{};
};

class EchoOff {
public:
    explicit EchoOff(const QByteArray& prompt) {
        const SignalsHeld held;
        shownPrompt = prompt.constData();
        shownPromptLength = std::size_t(prompt.size());
        withoutEcho = asFound;
        withoutEcho.c_lflag &= ~tcflag_t(ECHO | ECHONL);
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
            sigaction(kRestoringSignals[i], nullptr, &actionsBefore[i]);
            // One the program was told to ignore (nohup) stays ignored.
            if (actionsBefore[i].sa_handler != SIG_IGN)
                handle(kRestoringSignals[i], echoBackAndResend);
        }
        hideEcho();
    }
    ~EchoOff() {
        const SignalsHeld held;
        echoBack();
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
            sigaction(kRestoringSignals[i], &actionsBefore[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

// The terminal of the standard input, to write on: the standard error may lead to a log.
FileDescriptor openTerminal() {
    std::array<char, 256> name{};
    if (ttyname_r(STDIN_FILENO, name.data(), name.size()) != 0)
        return FileDescriptor();
    return FileDescriptor(open(name.data(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

std::optional<QByteArray> typedLine() {
    return readPasswordLine(STDIN_FILENO, [] { return waitForInput(STDIN_FILENO); });
}

} // namespace

std::optional<QByteArray> askAtTerminal(const QByteArray& prompt, Echo echo) {
    const FileDescriptor terminal = openTerminal();
    shownOn = terminal.isOpen() ? terminal.get() : STDERR_FILENO;
    if (echo == Echo::On) {
        show(prompt.constData(), std::size_t(prompt.size()));
        return typedLine();
    }
    if (tcgetattr(STDIN_FILENO, &asFound) != 0)
        return std::nullopt;
    const EchoOff hidden(prompt);
    return typedLine();
}
