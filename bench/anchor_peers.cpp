/*
 * Measures the cheapest exchanges between two processes: children forked here share one mapped
 * page with their parent and pass a single word on it, kAsk from the asker, kAnswered from the
 * answerer, kQuit to end. AnchorPeer times single round trips against one child, while
 * MeasureFutexPair lets two children exchange at a set pace and reads their processor time as it
 * reaps them.
 */
#include "bench/anchor_peers.h"

#include <dirent.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace virelo::bench {
namespace {

constexpr int32_t kAnswered = 0;
constexpr int32_t kAsk = 1;
constexpr int32_t kQuit = 2;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Has to be called before fork: MAP_SHARED makes parent and child see the same page, where a
// private one would be copied at the first write. A new page is zeroed, which reads as kAnswered,
// so a peer starts idle.
int32_t* SharedWord() {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    return static_cast<int32_t*>(page);
}

void FutexWake(int32_t* word) {
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Returns at once when the word no longer holds expected, so a value stored between the caller's
// load and this call is not slept through. It can also return early, so callers read the word
// again in a loop.
void FutexWait(int32_t* word, int32_t expected) {
    syscall(SYS_futex, word, FUTEX_WAIT, expected, nullptr, nullptr, 0);
}

double SecondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Waits for the child and returns the processor time it used.
double ReapCpuSeconds(pid_t pid) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 0;
    return SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
}

}  // namespace

AnchorPeer::AnchorPeer(Mode mode) : mode_(mode), word_(SharedWord()) {
    pid_ = fork();
    if (pid_ == 0)
        Serve();  // never returns
}

AnchorPeer::~AnchorPeer() {
    Word().store(kQuit);
    Wake();
    // Ends the child even if it has not read kQuit yet, so the wait below cannot hang; that wait
    // also leaves no zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    munmap(word_, 4096);
}

double AnchorPeer::RoundTripUs() {
    const auto started = std::chrono::steady_clock::now();
    Word().store(kAsk);
    if (mode_ == Mode::Sleeping)
        Wake();
    // Spins in both modes, so the peer never has to wake this side.
    while (Word().load() != kAnswered)
        CpuRelax();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
        .count();
}

void AnchorPeer::Wake() {
    FutexWake(word_);
}

void AnchorPeer::Serve() {
    for (;;) {
        const int32_t value = Word().load();
        if (value == kQuit)
            _exit(0);  // no destructors: nothing of the parent's is ours to release
        if (value == kAsk) {
            Word().store(kAnswered);
        } else if (mode_ == Mode::Sleeping) {
            FutexWait(word_, kAnswered);
        } else {
            CpuRelax();
        }
    }
}

FutexPairCpu MeasureFutexPair(int exchangesPerSecond, int seconds) {
    int32_t* word = SharedWord();
    std::atomic_ref<int32_t> shared(*word);
    shared.store(kAnswered);
    const pid_t answerer = fork();
    if (answerer == 0) {
        for (;;) {
            const int32_t value = shared.load();
            if (value == kQuit)
                _exit(0);
            if (value == kAsk) {
                shared.store(kAnswered);
                FutexWake(word);
            } else {
                FutexWait(word, value);
            }
        }
    }
    const pid_t asker = fork();
    if (asker == 0) {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        // At 1000 exchanges a second the period is 1,000,000 ns; the rate must not be zero.
        const long period = 1000000000L / exchangesPerSecond;
        for (int i = 0; i < exchangesPerSecond * seconds; ++i) {
            SleepForPeriod(deadline, period);
            shared.store(kAsk);
            FutexWake(word);
            for (int32_t value = shared.load(); value == kAsk; value = shared.load())
                FutexWait(word, kAsk);
        }
        // Stored only after the last answer was seen, so it cannot overwrite a question still
        // open.
        shared.store(kQuit);
        FutexWake(word);
        _exit(0);
    }
    FutexPairCpu cpu;
    // The usage is known once a child has ended: 0.05 s used over 10 seconds gives 0.5 percent.
    cpu.askerPct = ReapCpuSeconds(asker) / seconds * 100.0;
    cpu.answererPct = ReapCpuSeconds(answerer) / seconds * 100.0;
    munmap(word, 4096);
    return cpu;
}

double CpuSecondsOf(pid_t pid) {
    // The time each thread has run, in nanoseconds, from the scheduler's own
    // account (the tick counts of /proc/<pid>/stat are a hundredth of a
    // second coarse).
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr)
        return 0;  // gone
    double seconds = 0;
    for (dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        // The first number in the file is the run time; a thread that has ended meanwhile fails
        // the read and adds nothing.
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double runNs = 0;
        if (schedstat >> runNs)
            seconds += runNs / 1e9;
    }
    closedir(folder);
    return seconds;
}

// Moves the deadline first, then sleeps until the new one. As it is absolute, the work done
// between calls does not stretch the period. The carry keeps tv_nsec below a second: 900,000,000
// plus 200,000,000 becomes 100,000,000 and one second more.
void SleepForPeriod(timespec& deadline, long periodNs) {
    deadline.tv_nsec += periodNs;
    while (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

}  // namespace virelo::bench
