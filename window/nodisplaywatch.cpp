#include "window/nodisplaywatch.h"

#include "translations/language.h"

#include <QCoreApplication>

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
QByteArray shownProgramName;

// `text` with the bytes `value` in place of %1.
QByteArray translated(const char* text, const QByteArray& value = {}) {
    return QCoreApplication::translate("NoDisplayWatch", text).toUtf8().replace("%1", value);
}

QByteArray whyNoDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool platformOfADisplay = platform == "xcb" || platform.startsWith("wayland");
    if (!platform.isEmpty() && !platformOfADisplay)
        return translated(
            QT_TRANSLATE_NOOP("NoDisplayWatch", "The Qt platform \"%1\" could not be started"),
            platform);
    QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return translated(
            QT_TRANSLATE_NOOP("NoDisplayWatch", "No display is set (DISPLAY is empty)"));
    return translated(QT_TRANSLATE_NOOP("NoDisplayWatch", "The display \"%1\" cannot be reached"),
                      display);
}

// Qt's own reason and advice are left out: the line says what the user can do. Qt gives up while
// it makes the application object, which exists by then, so the line is in the user's language.
void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const ProgramLanguage language;
        //: %1 says why, as in "No display is set (DISPLAY is empty)".
        const QByteArray line =
            shownProgramName + ": " +
            translated(QT_TRANSLATE_NOOP("NoDisplayWatch", "%1, so the window cannot open; the "
                                                           "list and export commands need none."),
                       whyNoDisplay()) +
            '\n';
        std::fputs(line.constData(), stderr);
        std::_Exit(kNoDisplayStatus);
    }
    heldMessages.append(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

NoDisplayWatch::NoDisplayWatch(const char* programName) {
    const char* slash = std::strrchr(programName, '/');
    shownProgramName = slash ? slash + 1 : programName;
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
