// bench-qt-core-version: the yardstick for `veltrano-helper --version`, a minimal Qt Core program
// that makes its application object and prints a version line.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Qt Core"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(qVersion()));
    std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                qPrintable(QCoreApplication::applicationVersion()));
    return 0;
}
