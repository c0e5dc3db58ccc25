#include "TerminationCleanup.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sobrela {

namespace {

// Storage the signal handler reads without allocating or locking. Each slot
// holds one path and a sequence number that is odd while the path changes,
// so that the handler passes over a path it would read half-written.
struct Slot
{
    std::atomic<bool> taken { false };
    std::atomic<unsigned> sequence { 0 };
    char path[4096] = {};
};

constexpr int SlotCount = 16;
Slot paths[SlotCount];

constexpr int EndingSignals[] = { SIGTERM, SIGINT, SIGHUP };

// Only its own thread writes a slot it has taken.
void store(Slot &slot, const QByteArray &path)
{
    const unsigned sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(slot.path, path.constData(), static_cast<size_t>(path.size()));
    slot.path[path.size()] = '\0';
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

// The slot's path copied into `copy`, when it holds one that did not change meanwhile.
bool load(const Slot &slot, char (&copy)[sizeof Slot::path])
{
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0)
        return false;
    std::memcpy(copy, slot.path, sizeof copy);
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.sequence.load(std::memory_order_relaxed) == before && copy[0] != '\0';
}

// Async-signal-safe calls only.
extern "C" void removeAndEnd(int signal)
{
    char path[sizeof Slot::path];
    for (const bool folders : { false, true }) {
        for (const Slot &slot : paths) {
            struct stat status
            {
            };
            if (!load(slot, path) || ::lstat(path, &status) != 0
                || (S_ISDIR(status.st_mode) != 0) != folders)
                continue;
            if (folders)
                ::rmdir(path);
            else
                ::unlink(path);
        }
    }
    // Ended as the signal ends a program, so that whoever sent it sees that.
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

void installHandlers()
{
    struct sigaction handler
    {
    };
    handler.sa_handler = removeAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&handler.sa_mask, signal);
    for (const int signal : EndingSignals) {
        // A signal ignored (a program started with nohup) or handled by
        // someone else stays so.
        struct sigaction current
        {
        };
        if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
            && current.sa_handler == SIG_DFL)
            ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace

TerminationCleanup::TerminationCleanup(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A path too long for the slot is left to the normal removal alone.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof Slot::path)
        return;
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (paths[i].taken.compare_exchange_strong(expected, true)) {
            store(paths[i], name);
            m_slot = i;
            return;
        }
    }
}

TerminationCleanup::~TerminationCleanup()
{
    if (m_slot < 0)
        return;
    store(paths[m_slot], QByteArray());
    paths[m_slot].taken.store(false, std::memory_order_release);
}

struct TerminationCleanup::Hold::Saved
{
    sigset_t mask;
};

TerminationCleanup::Hold::Hold()
    : m_saved(std::make_unique<Saved>())
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : EndingSignals)
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &m_saved->mask);
}

TerminationCleanup::Hold::~Hold()
{
    pthread_sigmask(SIG_SETMASK, &m_saved->mask, nullptr);
}

} // namespace Sobrela
