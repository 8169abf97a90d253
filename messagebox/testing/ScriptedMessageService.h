#pragma once

#include "messagebox/MessageService.h"

#include <cstddef>
#include <deque>
#include <vector>

// A message service for tests: records every message and answers from a queue filled by
// the test, so that no test ever waits on a modal box. When the queue is empty a message is
// answered with its default button (as if the user pressed Enter) and recorded as
// unscripted. A queued answer is returned as it is, even when the box has no such button.
// Not thread-safe; used on the test's thread.
class CScriptedMessageService : public CMessageService {
public:
    struct SRecord {
        SMessage message;
        EMessageAnswer answer;
        bool scripted; // answered from the queue
    };

    void QueueAnswer(EMessageAnswer answer);
    std::size_t PendingAnswers() const;

    EMessageAnswer Show(const SMessage& message) override;

    const std::vector<SRecord>& Messages() const;
    std::size_t UnscriptedCount() const;
    // Forgets the recorded messages and the queued answers.
    void Reset();

private:
    std::deque<EMessageAnswer> m_answers;
    std::vector<SRecord> m_messages;
};
