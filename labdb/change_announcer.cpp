#include "labdb/change_announcer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "labdb/pg_connection.h"

namespace virelo {

namespace {
constexpr int kConnectTimeoutSeconds = 5;
// How long the first change waits for others to go with it: far below what
// a person notices, and it spares the server a notifying commit per change
// when many come at once.
constexpr std::chrono::milliseconds kGathering{100};
}  // namespace

ChangeAnnouncer::ChangeAnnouncer(std::string connection, std::string sslMode, std::string channel)
    : connection_(std::move(connection)),
      sslMode_(std::move(sslMode)),
      channel_(std::move(channel)),
      worker_([this] { run(); }) {}

ChangeAnnouncer::~ChangeAnnouncer() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void ChangeAnnouncer::announce(const std::string& payload) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (std::find(waiting_.begin(), waiting_.end(), payload) == waiting_.end())
            waiting_.push_back(payload);
    }
    wake_.notify_one();
}

void ChangeAnnouncer::run() {
    std::optional<PgConnection> server;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;  // ending, nothing left to send
        // Changes made together go out together.
        wake_.wait_for(hold, kGathering, [this] { return ending_; });
        std::deque<std::string> sending;
        sending.swap(waiting_);
        hold.unlock();
        try {
            if (!server)
                server.emplace(connection_, sslMode_, kConnectTimeoutSeconds);
            PgTransaction together(*server);
            for (const std::string& payload : sending)
                server->run("SELECT pg_notify($1, $2)", {channel_, payload});
            together.commit();
        } catch (const PgError&) {
            server.reset();
        }
        hold.lock();
    }
}

}  // namespace virelo
