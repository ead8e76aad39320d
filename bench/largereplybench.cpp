// bench-large-reply CASE: signs in through the window with real dialogs against a server that
// sends one large reply, then pages through what the window shows. Prints as figures the reply's
// size (reply_mb), the rows shown, the window's longest pause between two events (pause_ms, and
// pause_cpu_ms of it on the processor) and the process's peak memory (peak_mb) with its goal
// (memory_goal_mb), and the step of the longest pause as the note "during". CASE is one of:
//   crs          "00", "1e300" and 10,000,000 bare CRs: ten million empty rows
//   long-name    one mailing whose name is 10 MB
//   long-message a failed sign-in whose message is 10 MB
//   mailings     1,000,000 real mailings
// The server runs in a child process, so its memory stays out of the figures.
#include "bench/figures.h"
#include "bench/privatesession.h"
#include "tests/support/testserver.h"
#include "window/form1.h"
#include "window/userprompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kTenMegabytes = 10 * 1000 * 1000;

QByteArray replyFor(const std::string& name) {
    if (name == "crs")
        return "00\r1e300\r" + QByteArray(kTenMegabytes, '\r');
    if (name == "long-name")
        return "00\r\n1\r\nC1|" + QByteArray(kTenMegabytes, 'n') + "\r\n";
    if (name == "long-message")
        return "1\r\n" + QByteArray(kTenMegabytes, 'm') + "\r\n";
    if (name == "mailings") {
        constexpr int count = 1'000'000;
        QByteArray reply = "00\r\n" + QByteArray::number(count);
        reply.reserve(count * 32);
        for (int k = 1; k <= count; ++k)
            reply += "\r\nM" + QByteArray::number(k) + "|Mailing " + QByteArray::number(k);
        return reply + "\r\n";
    }
    return {};
}

// Serves the reply from a child process until it is killed; returns the child's id and writes
// the service base address to `base`.
pid_t startServer(const QByteArray& reply, QByteArray& base) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        TestServer server;
        server.answer("/api/listmailings.php", reply);
        const QByteArray address = server.url(QStringLiteral("api/")).toUtf8() + '\n';
        if (write(fds[1], address.constData(), std::size_t(address.size())) < 0)
            _exit(1);
        close(fds[1]);
        pause();
        _exit(0);
    }
    close(fds[1]);
    char buffer[256] = {};
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    base = QByteArray(buffer, got > 0 ? got : 0).trimmed();
    return child;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The longest time between two ticks of a 5 ms timer: how long the window did not handle events,
// and the step during which that happened.
class PauseMeter {
public:
    PauseMeter() {
        m_ticks.setInterval(5);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const qint64 pause = m_sinceTick.restart();
            const double cpu = threadCpuMilliseconds();
            if (pause > m_longest) {
                m_longest = pause;
                m_longestCpu = cpu - m_cpuAtTick;
                m_longestStep = m_firstStepSinceTick ? m_firstStepSinceTick : m_step;
            }
            m_firstStepSinceTick = nullptr;
            m_cpuAtTick = cpu;
        });
        m_sinceTick.start();
        m_ticks.start();
    }
    // A pause belongs to the first step that started during it, or else to the one running.
    void startStep(const char* name) {
        m_step = name;
        if (!m_firstStepSinceTick)
            m_firstStepSinceTick = name;
    }
    qint64 longestMilliseconds() const { return m_longest; }
    // The processor time the window thread spent in that pause: what it costs on an idle machine.
    double longestCpuMilliseconds() const { return m_longestCpu; }
    const char* stepOfLongest() const { return m_longestStep; }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    double m_longestCpu = 0;
    double m_cpuAtTick = threadCpuMilliseconds();
    const char* m_step = "start";
    const char* m_longestStep = "start";
    const char* m_firstStepSinceTick = nullptr;
};

// What a user does with the list once it shows: repaints, the ends of the list, a row by
// keyboard and a search by typing. Each step runs from the event loop.
void pageThrough(QListView& list, PauseMeter& pauses, QEventLoop& done) {
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"repaint",
         [&list] {
             list.viewport()->repaint();
         }},
        {"repaint",
         [&list] {
             list.viewport()->repaint();
         }},
        {"end",
         [&list] {
             QTest::keyClick(&list, Qt::Key_End);
         }},
        {"home",
         [&list] {
             QTest::keyClick(&list, Qt::Key_Home);
         }},
        {"down",
         [&list] {
             QTest::keyClick(&list, Qt::Key_Down);
         }},
        {"typed-letter",
         [&list] {
             QTest::keyClick(&list, Qt::Key_X);
         }},
        {"end",
         [&done] {
             done.quit();
         }},
    };
    int delay = 0;
    for (const auto& [name, step] : steps)
        QTimer::singleShot(delay += 50, &list, [&pauses, name, step] {
            pauses.startStep(name);
            step();
        });
}

// Closes each message box 200 ms after it shows, as a person reading it would.
void answerMessageBoxes(QApplication& application) {
    auto* poll = new QTimer(&application);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTimer::singleShot(200, box, &QMessageBox::accept);
    });
    poll->start(100);
}

} // namespace

int main(int argc, char** argv) {
    if (!runsInPrivateSession("bench-large-reply"))
        return 1;
    const std::string name = argc == 2 ? argv[1] : "";
    QByteArray reply = replyFor(name);
    if (reply.isEmpty()) {
        std::fprintf(stderr, "usage: bench-large-reply crs|long-name|long-message|mailings\n");
        return 2;
    }
    QByteArray base;
    const pid_t server = startServer(reply, base);
    if (server <= 0 || base.isEmpty()) {
        std::fprintf(stderr, "bench-large-reply: the server did not start\n");
        return 1;
    }
    const double replyMegabytes = reply.size() / 1048576.0;
    // Only the server's copy is needed from here on.
    reply = QByteArray();

    QApplication application(argc, argv);
    DialogPrompts prompts;
    Form1 window(prompts, base);
    prompts.setWindow(&window);
    window.show();
    for (const char* box : {"txtUsername", "txtPassword"})
        window.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QStringLiteral("bench"));
    auto* list = window.findChild<QListView*>(QStringLiteral("lstMailingCodes"));
    answerMessageBoxes(application);

    QEventLoop done;
    PauseMeter pauses;
    QTimer::singleShot(100, &window, [&] {
        pauses.startStep("sign-in");
        window.findChild<QAbstractButton*>(QStringLiteral("cmdLogin"))->click();
        pauses.startStep("first-paint");
        if (list->isVisible())
            pageThrough(*list, pauses, done);
        else
            QTimer::singleShot(100, &done, &QEventLoop::quit);
    });
    done.exec();

    const double peak = peakMegabytes();
    printFigure("reply_mb", replyMegabytes);
    printCount("rows", list->model()->rowCount());
    printCount("pause_ms", pauses.longestMilliseconds());
    printFigure("pause_cpu_ms", pauses.longestCpuMilliseconds());
    printNote("during", pauses.stepOfLongest());
    printFigure("peak_mb", peak);
    printFigure("memory_goal_mb", 20 * replyMegabytes + 100);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
