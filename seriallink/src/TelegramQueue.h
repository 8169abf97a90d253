#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The receive buffer between the receiving thread (producer) and its consumer: a bounded
// first-in first-out queue of telegrams that is handed over in batches, so that neither
// side takes the lock per telegram and no telegram is copied on the way.
//
// The producer appends what it has read since its last device wait in one Append; the
// consumer's Take removes one telegram at a time, but fetches everything appended so far
// in one lock when its own share runs out. Storage is swapped between the two sides and
// reused, not freed.
//
// Limit: a telegram is accepted while the queue holds at most the limit, so the queue can
// hold limit + 1 telegrams; later ones of the same batch are dropped. Telegrams taken by
// Take are no longer held.
//
// Receivers: telegrams relayed from other receivers may carry the name of the receiver
// that heard them. The names travel beside the telegrams, not in them, so that the
// telegram keeps its layout; a queue that never got a name keeps no list of names.
//
// Threads: Append from one producer thread; Take from consumer threads (serialised among
// themselves); Clear and SetLimit while no Append runs. Size may be read from any thread.
class LINKWELL_EXPORT CTelegramQueue {
public:
    struct AppendResult {
        std::size_t accepted = 0;
        std::size_t dropped = 0;
    };

    // Discards every telegram held.
    void Clear();
    void SetLimit(DWORD limit) { m_limit = limit; }

    // Moves the telegrams of `batch`, in order, to the end of the queue while it holds at
    // most the limit; the rest are dropped. Leaves `batch` empty (its storage may be
    // exchanged for storage the queue no longer needs).
    AppendResult Append(std::vector<TelegramStructure::BasicTelegram>& batch);
    // As above, with the receiver name of each telegram of `batch` in `receivers` (same
    // order and size), or `receivers` empty when none has one. Leaves both empty.
    AppendResult Append(std::vector<TelegramStructure::BasicTelegram>& batch,
                        std::vector<std::string>& receivers);

    // Moves the oldest telegram into *out (assignment that keeps out's error holder).
    // *count, when given, receives the number held before the removal. FALSE, *out
    // untouched and a count of 0 when empty.
    BOOL Take(TelegramStructure::BasicTelegram* out, UINT* count);
    // As above; *receiver, when given, receives the telegram's receiver name (emptied for a
    // telegram without one; untouched when the queue is empty).
    BOOL Take(TelegramStructure::BasicTelegram* out, UINT* count, std::string* receiver);

    // Telegrams held at this moment.
    std::size_t Size() const { return m_size.load(std::memory_order_acquire); }

private:
    // Producer side: appended, not yet fetched by the consumer. Guarded by m_lock.
    std::mutex m_lock;
    std::vector<TelegramStructure::BasicTelegram> m_incoming;
    // Receiver names of m_incoming by index; empty while none of them has one.
    std::vector<std::string> m_incomingReceivers;
    // Consumer side: fetched in one go, handed out from m_next on. Guarded by m_takeLock.
    std::mutex m_takeLock;
    std::vector<TelegramStructure::BasicTelegram> m_outgoing;
    std::vector<std::string> m_outgoingReceivers; // as m_incomingReceivers, for m_outgoing
    std::size_t m_next = 0;

    // Held on both sides together; raised under m_lock, lowered under m_takeLock.
    std::atomic<std::size_t> m_size{0};
    DWORD m_limit = 0;
};
