#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace virelo {

// Announces changes to the listeners of a channel from a thread of its own,
// over a connection of its own: a change's writer never waits for it, and a
// NOTIFY never holds the writer's transaction (the server takes one lock for
// every notifying commit). The titles announced within a tenth of a second
// of the first go out together, each once. A failure to announce loses only the
// announcement: the next one connects again. Going away, it sends what is
// still waiting.
class ChangeAnnouncer {
  public:
    ChangeAnnouncer(std::string connection, std::string sslMode, std::string channel);
    ~ChangeAnnouncer();
    ChangeAnnouncer(const ChangeAnnouncer&) = delete;
    ChangeAnnouncer& operator=(const ChangeAnnouncer&) = delete;

    void announce(const std::string& payload);

  private:
    void run();

    const std::string connection_;
    const std::string sslMode_;
    const std::string channel_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> waiting_;
    bool ending_ = false;
    std::thread worker_;
};

}  // namespace virelo
