/*
 * Collects Qt log messages into a list for a test. The constructor turns on every category
 * matching its filter rule, debug included, and installs a static handler that appends each
 * message to the live instance's list. The destructor puts the previous handler back and clears
 * the filter rules. Because the list pointer is static, only one instance collects at a time.
 */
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
        m_sink = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("veltrano.*=true"));
        m_previousHandler = qInstallMessageHandler(&record);
    }
    ~CapturedLog() {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::setFilterRules(QString());
        m_sink = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    QList<LogLine> lines;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (m_sink)
            m_sink->append({type, QByteArray(context.category), text.toUtf8()});
    }

    // Static, because a Qt message handler is a plain function with no object to reach.
    static inline QList<LogLine>* m_sink = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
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
