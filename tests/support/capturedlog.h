#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>

struct LogLine {
    QtMsgType type;
    QByteArray category;
    QByteArray text;
};

// The Qt log lines of every category while this lives, debug ones included.
class CapturedLog {
public:
    CapturedLog() {
        sink = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("veltrano.*=true"));
        previousHandler = qInstallMessageHandler(&record);
    }
    ~CapturedLog() {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        sink = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    QList<LogLine> lines;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (sink)
            sink->append({type, QByteArray(context.category), text.toUtf8()});
    }

    static inline QList<LogLine>* sink = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

// Whether a warning of category holds part.
inline bool warned(const QList<LogLine>& lines, const QByteArray& category,
                   const QByteArray& part) {
    for (const LogLine& line : lines) {
        if (line.type == QtWarningMsg && line.category == category && line.text.contains(part))
            return true;
    }
    return false;
}
