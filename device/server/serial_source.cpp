/*
 * Turns the text lines of a serial board into samples handed out on request. A thread started by
 * the constructor opens the device, cuts its bytes into lines and gives them to consume(), which
 * queues the well-formed ones with their arrival time. next() runs on the caller's thread and
 * takes from that queue; mutex_ guards the queue and the measured intervals both sides use. Those
 * intervals decide when waiting lines are passed over and how long the last one may be repeated.
 * The destructor wakes the thread through a pipe and joins it.
 */
#include "device/server/serial_source.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "common/printable_text.h"
#include "device/server/server_log.h"

namespace vx310 {

// "12, 0 255 7" gives {12, 0, 255, 7}; three or five numbers give nothing, and neither does a sign
// or a decimal point.
std::optional<ChannelValues> ParseSerialLine(std::string_view line) {
    ChannelValues values{};
    size_t count = 0;
    size_t i = 0;
    // The carriage return counts as a separator, so lines ending in CR LF parse too.
    auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        if (i == line.size())
            break;
        if (line[i] < '0' || line[i] > '9')
            return std::nullopt;
        int value = 0;
        size_t digits = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
            value = value * 10 + (line[i] - '0');
            // Checked at every digit, so value cannot overflow on a long run of them. "007" passes
            // as 7, "0007" is refused for its length.
            if (++digits > 3 || value > 255)
                return std::nullopt;
            ++i;
        }
        if (i < line.size() && !isSeparator(line[i]))
            return std::nullopt;
        if (count == values.size())
            return std::nullopt;
        values[count++] = value;
    }
    if (count != values.size())
        return std::nullopt;
    return values;
}

namespace {

// termios takes a constant, not the number itself; a rate outside this list runs at 9600.
speed_t BaudConstant(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        default:
            return B9600;
    }
}

// Reads closer together than this are a burst, not a pace.
constexpr int64_t kSlowestBurstNs = 100'000;

// A pace smoothed over the last few intervals.
int64_t Smoothed(int64_t average, int64_t interval) {
    // An average of 0 means none yet, so the first interval is taken whole. After that each one
    // weighs an eighth: 1,000,000 followed by 1,800,000 gives 1,100,000.
    return average == 0 ? interval : (average * 7 + interval) / 8;
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SerialSource::SerialSource(std::string device, int baud, int silenceLimitMs)
    : device_(std::move(device)),
      baud_(baud),
      silenceLimitNs_(int64_t{silenceLimitMs} * 1'000'000) {
    // Without the pipe the source still works: poll ignores a negative descriptor, and its
    // one-second timeout lets the thread notice stopping_.
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
    // Started last, when all the members run() uses are initialized.
    reader_ = std::thread([this] { run(); });
}

SerialSource::~SerialSource() {
    // Set before the byte is written, so the woken thread finds it true. Nobody reads the byte, so
    // any later poll on the pipe returns at once as well. The pipe is closed only after the join,
    // as the thread polls it until then.
    stopping_ = true;
    if (wakePipe_[1] >= 0) {
        char c = 0;
        [[maybe_unused]] ssize_t n = write(wakePipe_[1], &c, 1);
    }
    reader_.join();
    for (int fd : wakePipe_) {
        if (fd >= 0)
            close(fd);
    }
}

std::string SerialSource::describe() const {
    return "serial:" + device_ + "@" + std::to_string(baud_);
}

bool SerialSource::CanOpen(const std::string& device) {
    int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::optional<ChannelValues> SerialSource::next(double) {
    const int64_t now = SteadyNs();
    std::lock_guard<std::mutex> lock(mutex_);
    // A read at the reads' usual pace, not one of a burst that catches up
    // after a stall nor the first after one.
    const int64_t interval = lastReadNs_ == 0 ? 0 : now - lastReadNs_;
    // Judged against the average as it stood before this read: at 2 ms, intervals from 1 to 4 ms
    // are paced.
    const bool paced =
        readIntervalNs_ > 0 && interval >= readIntervalNs_ / 2 && interval <= readIntervalNs_ * 2;
    // An interval under a quarter or over four times the average is left out, so a stall or a
    // burst does not distort the pace.
    if (interval > 0 && (readIntervalNs_ == 0 ||
                         (interval >= readIntervalNs_ / 4 && interval <= readIntervalNs_ * 4)))
        readIntervalNs_ = Smoothed(readIntervalNs_, interval);
    lastReadNs_ = now;
    // The program reads 1,000 times a second at most: a faster pace is a
    // burst, whatever the average says.
    const bool boardFaster = readIntervalNs_ >= kSlowestBurstNs && lineIntervalNs_ > 0 &&
                             lineIntervalNs_ < readIntervalNs_ * 3 / 4;
    if (paced && boardFaster) {
        // A board faster than the reads: lines older than the reads' last
        // period and a half are passed over, so the samples keep their time
        // instead of falling ever further behind.
        while (lines_.size() > 1 && now - lines_.front().atNs > readIntervalNs_ * 3 / 2) {
            lines_.pop_front();
            ++passedOver_;
        }
    }
    if (!lines_.empty()) {
        // Kept after it is served, for reads that find the queue empty.
        held_ = lines_.front();
        lines_.pop_front();
        return held_->values;
    }
    if (!held_)
        return std::nullopt;
    // Nothing new: the last line stands only while another is due.
    const int64_t due =
        lineIntervalNs_ == 0
            ? silenceLimitNs_
            : std::min(silenceLimitNs_, std::max(2 * lineIntervalNs_, readIntervalNs_));
    // Lines every 10 ms and reads every 2 ms allow 20 ms since the last arrival; a slow board is
    // capped by the silence limit.
    if (now - lastArrivalNs_ > due)
        return std::nullopt;
    return held_->values;
}

int32_t SerialSource::lineRateCentiHz() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineIntervalNs_ <= 0 || SteadyNs() - lastArrivalNs_ > silenceLimitNs_)
        return 0;
    // 10^11 over nanoseconds gives hundredths of a hertz: an interval of 1,000,000 ns yields
    // 100,000, or 1,000 lines a second. The cap comes before the cast, as a tiny interval would
    // not fit 32 bits.
    return static_cast<int32_t>(std::min<int64_t>(100'000'000'000 / lineIntervalNs_, INT32_MAX));
}

int SerialSource::openDevice() {
    int fd = open(device_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    termios tio{};
    // A path that is not a terminal fails here and is read as it is, without line settings.
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines, so a board that does not drive them can still be
        // read.
        tio.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&tio, BaudConstant(baud_));
        cfsetospeed(&tio, BaudConstant(baud_));
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

void SerialSource::consume(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
        return;  // blank lines carry nothing
    }
    if (auto values = ParseSerialLine(line)) {
        const int64_t now = SteadyNs();
        uint64_t dropped = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The first line has no predecessor to measure from.
            if (lastArrivalNs_ != 0)
                lineIntervalNs_ = Smoothed(lineIntervalNs_, now - lastArrivalNs_);
            lastArrivalNs_ = now;
            lines_.push_back({*values, now});
            // The line just added has age 0, so the loop stops before the queue is empty and
            // front() stays valid.
            while (now - lines_.front().atNs > kQueueAgeLimitNs) {
                lines_.pop_front();
                ++dropped;
            }
        }
        ++good_;
        if (dropped > 0) {
            uint64_t total = dropped_ += dropped;
            // Logs the first drop and then each time the total passes a multiple of 1,000: going
            // from 998 to 1,001 drops 3, and the remainder 1 is below 3.
            if (total == dropped || total % 1000 < dropped)
                ServerLog("serial: %llu lines dropped: nobody read them for %lld s",
                          static_cast<unsigned long long>(total),
                          static_cast<long long>(kQueueAgeLimitNs / 1'000'000'000));
        }
    } else {
        uint64_t count = ++malformed_;
        if (count <= 10 || count % 1000 == 0) {
            // The line's bytes come from outside: escaped, never sent raw
            // to the terminal.
            const std::string shown = virelo::PrintableLine(line);
            ServerLog("serial: skipped malformed line %llu: '%s'",
                      static_cast<unsigned long long>(count), shown.c_str());
        }
    }
}

// The outer loop runs once per attempt to open the device, the inner one once per wait for its
// bytes.
void SerialSource::run() {
    std::string pending;
    bool reportedMissing = false;
    while (!stopping_) {
        int fd = openDevice();
        if (fd < 0) {
            if (!reportedMissing) {
                ServerLog("serial: cannot open %s (%s); keeping the last frame", device_.c_str(),
                          std::strerror(errno));
                reportedMissing = true;
            }
            // Waits a second before the next attempt, but ends early when the destructor writes to
            // the pipe.
            pollfd wake{wakePipe_[0], POLLIN, 0};
            poll(&wake, 1, 1000);
            continue;
        }
        if (reportedMissing) {
            ServerLog("serial: %s is back", device_.c_str());
            reportedMissing = false;
        }
        // Half a line from before the device vanished must not be joined to the first bytes after
        // its return.
        pending.clear();
        char buffer[512];
        while (!stopping_) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            int ready = poll(fds, 2, 1000);
            if (ready < 0 && errno != EINTR)
                break;
            if (fds[1].revents != 0)
                break;
            // A hang-up or error also sets revents, so it goes on to read(), which tells what
            // happened.
            if (ready <= 0 || fds[0].revents == 0)
                continue;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                ServerLog("serial: %s vanished (%s); no samples until it is back", device_.c_str(),
                          n == 0 ? "end of file" : std::strerror(errno));
                // Makes the next successful opening log the return, and keeps failed attempts
                // until then from being logged.
                reportedMissing = true;
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
            size_t start = 0;
            // One read may bring several lines or part of one; the tail after the last newline
            // waits in pending for more bytes.
            for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
                consume(std::string_view(pending).substr(start, nl - start));
            }
            pending.erase(0, start);
            if (pending.size() > 4096) {
                ++malformed_;  // a line without end: drop it
                pending.clear();
            }
        }
        close(fd);
        // Keeps a device that opens but ends at once from being reopened in a tight loop.
        if (!stopping_ && reportedMissing) {
            pollfd wake{wakePipe_[0], POLLIN, 0};
            poll(&wake, 1, 1000);
        }
    }
}

}  // namespace vx310
