// CTurnLock: waiting threads are served in the order they asked, and a thread that unlocks
// and locks again queues behind them.

#include "TurnLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the order in which threads got the lock.
class Journal {
public:
    void Add(const std::string& who) {
        std::lock_guard guard(m_lock);
        m_entries.push_back(who);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Polls until `count` threads wait for `lock` (the threads were started just before).
void WaitForWaiters(const CTurnLock& lock, unsigned count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lock.WaitingCount() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(lock.WaitingCount(), count);
}

TEST(TurnLockTest, WaitersAreServedInTheOrderTheyAsked) {
    CTurnLock lock;
    Journal journal;
    std::vector<std::thread> threads;
    lock.lock();
    for (const char* name : {"first", "second", "third"}) {
        threads.emplace_back([&lock, &journal, name] {
            std::lock_guard guard(lock);
            journal.Add(name);
        });
        WaitForWaiters(lock, static_cast<unsigned>(threads.size()));
    }
    lock.unlock();
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(lock.WaitingCount(), 0u);
}

// The receiving thread's pattern: hold, let go and take again at once. A thread that waited
// meanwhile gets its turn first, every time.
TEST(TurnLockTest, RelockingQueuesBehindTheWaitingThread) {
    CTurnLock lock;
    Journal journal;
    constexpr int kRounds = 20;
    lock.lock();
    for (int round = 0; round < kRounds; ++round) {
        std::thread sender([&] {
            std::lock_guard guard(lock);
            journal.Add("sender");
        });
        WaitForWaiters(lock, 1);
        lock.unlock();
        lock.lock();
        journal.Add("reader");
        sender.join();
    }
    lock.unlock();
    const std::vector<std::string> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 2u * kRounds);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i], i % 2 == 0 ? "sender" : "reader") << "entry " << i;
    }
}

TEST(TurnLockTest, TryLockNeverJumpsTheQueue) {
    CTurnLock lock;
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock()) << "held";

    std::atomic<bool> waiterRan{false};
    std::atomic<bool> release{false};
    std::thread waiter([&] {
        std::lock_guard guard(lock);
        waiterRan = true;
        // Holds its turn until the test has tried, so that a quick waiter cannot have come
        // and gone before the try.
        while (!release)
            std::this_thread::yield();
    });
    WaitForWaiters(lock, 1);
    lock.unlock();
    // The lock went to the waiter at the unlock, whether or not it has woken yet.
    EXPECT_FALSE(lock.try_lock());
    release = true;
    waiter.join();
    EXPECT_TRUE(waiterRan);
    EXPECT_TRUE(lock.try_lock()) << "free again";
    lock.unlock();
}

// Several locks taken together, as a device's Close takes its read and write locks while
// other threads use them one at a time.
TEST(TurnLockTest, ScopedLockOfSeveralMakesProgress) {
    CTurnLock first;
    CTurnLock second;
    int counter = 0;
    constexpr int kRounds = 200;
    std::thread one([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::scoped_lock both(first, second);
            ++counter;
        }
    });
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::scoped_lock both(second, first);
            ++counter;
        }
    });
    std::thread single([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::lock_guard guard(second);
            ++counter;
        }
    });
    one.join();
    other.join();
    single.join();
    EXPECT_EQ(counter, 3 * kRounds);
}

} // namespace
