/*
 * Records each shown message and answers save requests from the queued answers by position.
 */
#include "tests/support/recordinguserprompts.h"

void RecordingUserPrompts::showMessage(const QString& text, Icon icon) {
    m_shownMessages.push_back({text, icon});
}

std::optional<QString> RecordingUserPrompts::askSaveFileName() {
    // Counted even past the queue's end, where the answer is Cancel.
    const std::size_t request = m_saveRequestCount++;
    if (request >= m_saveAnswers.size())
        return std::nullopt;
    return m_saveAnswers[request];
}
