#pragma once

#include "app/userprompts.h"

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
    void answerSaveWith(std::optional<QString> answer) { saveAnswers.push_back(std::move(answer)); }

    const std::vector<Message>& messages() const { return shownMessages; }
    std::size_t saveRequests() const { return saveRequestCount; }

private:
    std::vector<Message> shownMessages;
    std::vector<std::optional<QString>> saveAnswers;
    std::size_t saveRequestCount = 0;
};
