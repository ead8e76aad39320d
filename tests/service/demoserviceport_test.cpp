// The demo service program keeps its port to itself: when anything else holds the port it stops
// at once instead of sharing it, so scripts/run.sh never opens the window against a stranger.
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kProgram = QStringLiteral(VELTRANO_DEMO_SERVICE_PROGRAM);

// Starts the demo service on the port and waits for the line that says it listens; stopping it
// is the same SIGTERM as run.sh's.
std::shared_ptr<QProcess> startListening(quint16 port) {
    std::shared_ptr<QProcess> service(new QProcess, [](QProcess* started) {
        started->terminate();
        started->waitForFinished(30000);
        delete started;
    });
    service->start(kProgram, {QString::number(port)});
    if (!service->waitForReadyRead(30000) ||
        !service->readAllStandardOutput().contains("listening"))
        ADD_FAILURE() << "the first service did not listen: "
                      << service->readAllStandardError().toStdString();
    return service;
}

struct Holder {
    const char* name;
    // Takes the port and returns what keeps it taken.
    std::function<std::shared_ptr<QObject>(quint16 port)> take;
};

void PrintTo(const Holder& holder, std::ostream* out) {
    *out << holder.name;
}

class DemoServicePortTest : public ::testing::TestWithParam<Holder> {};

TEST_P(DemoServicePortTest, stopsWithoutListeningWhenThePortIsTaken) {
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const std::shared_ptr<QObject> holder = GetParam().take(port);

    QProcess service;
    service.start(kProgram, {QString::number(port)});
    ASSERT_TRUE(service.waitForFinished(30000)) << "the service shares the port";
    EXPECT_EQ(service.exitCode(), 1);
    EXPECT_TRUE(service.readAllStandardError().startsWith("Cannot listen on 127.0.0.1:"));
    EXPECT_TRUE(service.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, DemoServicePortTest,
    ::testing::Values(Holder{"anotherProgram",
                             [](quint16 port) {
                                 auto server = std::make_shared<QTcpServer>();
                                 EXPECT_TRUE(server->listen(QHostAddress::LocalHost, port));
                                 return server;
                             }},
                      // An earlier run's service, which asked for the port the same way.
                      Holder{"anotherDemoService",
                             [](quint16 port) {
                                 return startListening(port);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
