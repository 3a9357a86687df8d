// Twenty clients adding marks to one recording at once, each over its own
// connection, as twenty people of a lab would: on a PostgreSQL server of
// the benchmark's own (on a Unix socket), then on one SQLite file beside it.
// A mark counts as stored when place() returns; lost marks are those not
// found at the end.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "annotations/annotation_db.h"
#include "annotations/mark_book.h"
#include "bench/bench_report.h"
#include "labdb/postgres_annotation_store.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/temp_folder.h"

using namespace virelo;

namespace {

constexpr int kClients = 20;
constexpr int kMarksEach = 100;
constexpr int kRounds = 5;  // each on fresh tables; the figures are the rounds' medians
constexpr const char* kTitle = "serra_2026-12-18.txt";

struct Outcome {
    double p50Ms = 0;
    double p99Ms = 0;
    long lost = 0;
    long failed = 0;
};

Outcome Run(const std::function<std::unique_ptr<AnnotationStore>()>& connect) {
    std::vector<std::unique_ptr<AnnotationStore>> stores;
    for (int client = 0; client < kClients; ++client) {
        stores.push_back(connect());
        if (!stores.back()->checkAnnotationDb().ok())
            std::fprintf(stderr, "client %d: no store\n", client);
    }
    std::vector<double> latencies;
    std::mutex latencyLock;
    std::atomic<long> failed = 0;
    std::latch ready(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            MarkBook book(*stores[static_cast<std::size_t>(client)]);
            std::vector<double> mine;
            ready.arrive_and_wait();
            for (int i = 0; i < kMarksEach; ++i) {
                // Interleaved records: neighbours' marks fall side by side.
                const std::int32_t record = 1 + i * kClients + client;
                const auto started = std::chrono::steady_clock::now();
                if (!book.place(kTitle, record).ok())
                    ++failed;
                mine.push_back(bench::MsSince(started));
            }
            std::lock_guard<std::mutex> hold(latencyLock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& client : clients)
        client.join();
    Outcome outcome;
    outcome.p50Ms = bench::Percentile(latencies, 50);
    outcome.p99Ms = bench::Percentile(latencies, 99);
    outcome.failed = failed;
    auto marks = stores.front()->listMarks(kTitle);
    outcome.lost =
        kClients * kMarksEach - (marks.ok() ? static_cast<long>(marks.value().size()) : 0);
    return outcome;
}

// The rounds' median latencies; every lost or failed mark of any round.
Outcome MedianOf(const std::vector<Outcome>& rounds) {
    std::vector<double> p50;
    std::vector<double> p99;
    Outcome all;
    for (const Outcome& round : rounds) {
        p50.push_back(round.p50Ms);
        p99.push_back(round.p99Ms);
        all.lost += round.lost;
        all.failed += round.failed;
    }
    all.p50Ms = bench::Percentile(p50, 50);
    all.p99Ms = bench::Percentile(p99, 50);
    return all;
}

}  // namespace

int main() {
    std::string whyNot;
    auto server = testing::TestPostgresServer::Start(&whyNot);
    if (!server) {
        std::printf("no PostgreSQL server: %s\n", whyNot.c_str());
        return 1;
    }
    std::vector<Outcome> sharedRounds;
    std::vector<Outcome> fileRounds;
    for (int round = 0; round < kRounds; ++round) {
        const std::string database = server->newDatabase();
        sharedRounds.push_back(
            Run([&] { return std::make_unique<PostgresAnnotationStore>(database, ""); }));
        testing::TempFolder folder;
        fileRounds.push_back(Run([&] { return std::make_unique<AnnotationDb>(folder.path()); }));
    }
    const Outcome shared = MedianOf(sharedRounds);
    const Outcome file = MedianOf(fileRounds);

    std::printf(
        "%d clients x %d marks, one recording, %d rounds; medians of the rounds' p50 and "
        "p99 of a mark placed; lost and failed over all rounds\n",
        kClients, kMarksEach, kRounds);
    bench::Report("labdb_20clients_p50_ms", shared.p50Ms, "ms");
    bench::Report("labdb_20clients_p99_ms", shared.p99Ms, "ms");
    bench::Report("labdb_20clients_lost", static_cast<double>(shared.lost), "marks");
    bench::Report("labdb_20clients_failed", static_cast<double>(shared.failed), "marks");
    bench::Report("labdb_20clients_sqlite_p50_ms", file.p50Ms, "ms");
    bench::Report("labdb_20clients_sqlite_p99_ms", file.p99Ms, "ms");
    bench::Report("labdb_20clients_sqlite_lost", static_cast<double>(file.lost), "marks");
    bench::Report("labdb_20clients_sqlite_failed", static_cast<double>(file.failed), "marks");
    return shared.lost == 0 && shared.failed == 0 ? 0 : 1;
}
