#pragma once

#include <QString>

#include <utility>
#include <variant>

// Why a flow of the client gave no value. A face shows userText() as it shows things; cause() is
// the reason as the system gave it, which the client has already logged. A cancelled flow (the
// window closed, Escape, Ctrl+C) carries neither, and its face ends without a word.
class Failure {
public:
    static Failure cancelled() { return Failure(true, {}, {}); }
    static Failure shown(QString userText, QString cause = {}) {
        return Failure(false, std::move(userText), std::move(cause));
    }

    bool isCancelled() const { return m_cancelled; }
    const QString& userText() const { return m_userText; }
    const QString& cause() const { return m_cause; }

private:
    Failure(bool cancelled, QString userText, QString cause)
        : m_cancelled(cancelled)
        , m_userText(std::move(userText))
        , m_cause(std::move(cause)) {}

    bool m_cancelled;
    QString m_userText;
    QString m_cause;
};

// The value of a flow that has nothing to hand back.
struct Done {};

// Every flow of the client returns one: its value, or the failure.
template <typename T> class Outcome {
public:
    // Implicit, so a flow returns either as it is.
    Outcome(T value)
        : m_result(std::move(value)) {}
    Outcome(Failure failure)
        : m_result(std::move(failure)) {}

    bool succeeded() const { return std::holds_alternative<T>(m_result); }
    const T& value() const& { return std::get<T>(m_result); }
    // Hands the value on, for one that is too large to copy.
    T takeValue() && { return std::get<T>(std::move(m_result)); }
    const Failure& failure() const { return std::get<Failure>(m_result); }

private:
    std::variant<T, Failure> m_result;
};
