/*
 * Test double for message boxes: Show records each message with the answer it got, taken first in,
 * first out from the queued answers, or else the box's default button.
 */
#include "messagebox/testing/ScriptedMessageService.h"

#include <algorithm>

void CScriptedMessageService::QueueAnswer(EMessageAnswer answer) {
    m_answers.push_back(answer);
}

std::size_t CScriptedMessageService::PendingAnswers() const {
    return m_answers.size();
}

EMessageAnswer CScriptedMessageService::Show(const SMessage& message) {
    // The default answer is worked out first and kept only when no answer is queued.
    SRecord record{message, DefaultAnswer(message), false};
    if (!m_answers.empty()) {
        record.answer = m_answers.front();
        record.scripted = true;
        m_answers.pop_front();
    }
    m_messages.push_back(record);
    return record.answer;
}

const std::vector<CScriptedMessageService::SRecord>& CScriptedMessageService::Messages() const {
    return m_messages;
}

std::size_t CScriptedMessageService::UnscriptedCount() const {
    return static_cast<std::size_t>(std::count_if(m_messages.begin(), m_messages.end(),
                                                  [](const SRecord& r) { return !r.scripted; }));
}

// Clears the queue too, so no leftover answer reaches the next Show.
void CScriptedMessageService::Reset() {
    m_answers.clear();
    m_messages.clear();
}
