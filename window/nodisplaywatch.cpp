#include "window/nodisplaywatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoDisplayStatus = 1;

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QList<HeldMessage> heldMessages;
QByteArray noDisplayLine;

QByteArray whyNoDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool platformOfADisplay = platform == "xcb" || platform.startsWith("wayland");
    if (!platform.isEmpty() && !platformOfADisplay)
        return "The Qt platform \"" + platform + "\" could not be started";
    QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return "No display is set (DISPLAY is empty)";
    return "The display \"" + display + "\" cannot be reached";
}

// Qt's own reason and advice are left out: the line says what the user can do.
void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(noDisplayLine.constData(), stderr);
        std::_Exit(kNoDisplayStatus);
    }
    heldMessages.append(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

NoDisplayWatch::NoDisplayWatch(const char* programName) {
    const char* slash = std::strrchr(programName, '/');
    noDisplayLine = QByteArray(slash ? slash + 1 : programName) + ": " + whyNoDisplay() +
                    ", so the window cannot open; the list and export commands need none.\n";
    m_previousHandler = qInstallMessageHandler(holdOrEnd);
}

NoDisplayWatch::~NoDisplayWatch() {
    qInstallMessageHandler(m_previousHandler);
    for (const HeldMessage& held : std::as_const(heldMessages)) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
}
