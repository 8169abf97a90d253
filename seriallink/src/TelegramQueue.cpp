/*
 * Hands telegrams from one producer to consumers through two vectors: Append moves batches into
 * m_incoming under m_lock, and Take serves m_outgoing under m_takeLock, swapping in all of
 * m_incoming at once when its share runs dry. m_size counts both sides together and is read
 * without either lock; Append raises it after inserting and Take lowers it after each removal.
 * Receiver names ride in parallel vectors aligned by index.
 */
#include "TelegramQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

using TelegramStructure::BasicTelegram;

void CTelegramQueue::Clear() {
    // Both locks are taken together, so neither side can be mid-operation while both are emptied.
    std::scoped_lock lock(m_takeLock, m_lock);
    m_incoming.clear();
    m_incomingReceivers.clear();
    m_outgoing.clear();
    m_outgoingReceivers.clear();
    m_next = 0;
    m_size.store(0, std::memory_order_release);
}

CTelegramQueue::AppendResult CTelegramQueue::Append(std::vector<BasicTelegram>& batch) {
    std::vector<std::string> none;
    return Append(batch, none);
}

CTelegramQueue::AppendResult CTelegramQueue::Append(std::vector<BasicTelegram>& batch,
                                                    std::vector<std::string>& receivers) {
    AppendResult result;
    if (batch.empty()) {
        receivers.clear();
        return result;
    }
    std::lock_guard lock(m_lock);
    // Only Take lowers the size meanwhile, so the room found here is never too large.
    const std::size_t held = m_size.load(std::memory_order_acquire);
    // With limit 10 and 8 held, room is 3: a batch of 5 keeps its first 3 and drops 2.
    const std::size_t capacity = static_cast<std::size_t>(m_limit) + 1;
    const std::size_t room = held < capacity ? capacity - held : 0;
    result.accepted = std::min(room, batch.size());
    result.dropped = batch.size() - result.accepted;
    batch.resize(result.accepted);
    const bool named = !receivers.empty();
    if (named) {
        receivers.resize(result.accepted);
        // Names line up with the telegrams by index: the unnamed ones before get empty names.
        m_incomingReceivers.resize(m_incoming.size());
        if (m_incomingReceivers.empty())
            m_incomingReceivers.swap(receivers);
        else
            m_incomingReceivers.insert(m_incomingReceivers.end(),
                                       std::make_move_iterator(receivers.begin()),
                                       std::make_move_iterator(receivers.end()));
    }
    if (m_incoming.empty()) {
        m_incoming.swap(batch); // the usual case: the consumer keeps up
    } else {
        m_incoming.insert(m_incoming.end(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
    }
    // An unnamed batch after named ones pads the names with empty strings, so later named batches
    // still line up.
    if (!named && !m_incomingReceivers.empty())
        m_incomingReceivers.resize(m_incoming.size());
    batch.clear();
    receivers.clear();
    // Raised only after the telegrams are in m_incoming, so Size never counts a telegram Take
    // cannot fetch.
    m_size.fetch_add(result.accepted, std::memory_order_release);
    return result;
}

BOOL CTelegramQueue::Take(BasicTelegram* out, UINT* count) {
    return Take(out, count, nullptr);
}

BOOL CTelegramQueue::Take(BasicTelegram* out, UINT* count, std::string* receiver) {
    std::lock_guard take(m_takeLock);
    std::size_t held = 0;
    // Emptied vectors keep their capacity, and the swap hands that storage to the producer side
    // for reuse.
    if (m_next == m_outgoing.size()) {
        m_outgoing.clear();
        m_outgoingReceivers.clear();
        m_next = 0;
        std::lock_guard lock(m_lock);
        m_outgoing.swap(m_incoming);
        m_outgoingReceivers.swap(m_incomingReceivers);
        held = m_size.load(std::memory_order_acquire);
    } else {
        held = m_size.load(std::memory_order_acquire);
    }
    // The count includes telegrams still on the producer side.
    if (count)
        *count = static_cast<UINT>(held);
    if (m_next == m_outgoing.size())
        return FALSE;
    *out = std::move(m_outgoing[m_next]);
    if (receiver) {
        // The names list is shorter than the telegrams, or empty, when no name was given for this
        // one.
        if (m_next < m_outgoingReceivers.size())
            *receiver = std::move(m_outgoingReceivers[m_next]);
        else
            receiver->clear();
    }
    ++m_next;
    m_size.fetch_sub(1, std::memory_order_release);
    return TRUE;
}
