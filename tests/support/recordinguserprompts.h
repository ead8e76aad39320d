#pragma once

#include "window/userprompts.h"

#include <vector>

// Prompts that nobody has to answer: messages are recorded, save requests take their answers from
// a queue filled by the test beforehand (cancel when the queue is empty).
class RecordingUserPrompts : public UserPrompts {
public:
    struct Message {
        QString text;
        Icon icon;
        bool operator==(const Message&) const = default;
    };

    void showMessage(const QString& text, Icon icon) override;
    std::optional<QString> askSaveFileName() override;

    // Answers for the coming save requests, in order; std::nullopt stands for Cancel.
    void answerSaveWith(std::optional<QString> answer) {
        m_saveAnswers.push_back(std::move(answer));
    }

    const std::vector<Message>& messages() const { return m_shownMessages; }
    std::size_t saveRequests() const { return m_saveRequestCount; }

private:
    std::vector<Message> m_shownMessages;
    std::vector<std::optional<QString>> m_saveAnswers;
    std::size_t m_saveRequestCount = 0;
};
