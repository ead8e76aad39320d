#include "tests/support/recordinguserprompts.h"

void RecordingUserPrompts::showMessage(const QString& text, Icon icon) {
    shownMessages.push_back({text, icon});
}

std::optional<QString> RecordingUserPrompts::askSaveFileName() {
    const std::size_t request = saveRequestCount++;
    if (request >= saveAnswers.size())
        return std::nullopt;
    return saveAnswers[request];
}
