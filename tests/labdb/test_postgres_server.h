#pragma once

#include <memory>
#include <string>

namespace virelo::testing {

// A PostgreSQL server of the tests' own: initdb in a temporary folder, a
// server listening only on a Unix socket in that folder (no TCP port), run
// as the `postgres` system user when the tests run as root (the server
// refuses root). Local connections are trusted, except for role "anna",
// who must give her password (kAnnaPassword). The tests' role is "virelo"
// (a superuser); "anna" and "bruno" are members of "lab", which owns each
// new database, as a lab's people would be.
//
// ctest starts one server for every test of the suite (a fixture) and
// writes its folder in the file VIRELO_TEST_PG_FOLDER_FILE names; a test
// binary run alone starts its own and stops it when it ends.
class TestPostgresServer {
  public:
    static constexpr const char* kFolderFileVariable = "VIRELO_TEST_PG_FOLDER_FILE";
    static constexpr const char* kAnnaPassword = "s3greta-Di-Anna";

    // The suite's server; null, with the reason, where PostgreSQL's
    // programs are missing or the server does not start.
    static TestPostgresServer* Shared(std::string* whyNot);

    // Whether PostgreSQL's server programs are here to start one.
    static bool Installed();

    // Starts a server in a new folder (the caller stops it).
    static std::unique_ptr<TestPostgresServer> Start(std::string* whyNot);
    // A running server in folder, started elsewhere.
    static std::unique_ptr<TestPostgresServer> Attach(const std::string& folder);
    ~TestPostgresServer();

    const std::string& folder() const { return folder_; }
    // A fresh empty database and the libpq keywords that reach it (as the
    // tests' role, or as another role).
    std::string newDatabase(const std::string& role = "virelo");
    std::string connectionTo(const std::string& database, const std::string& role = "virelo") const;
    // The same database as another role.
    static std::string AsRole(const std::string& connection, const std::string& role);

    // Stops the server mid-test and starts it again (same data).
    bool stop();
    bool restart();
    // Leaves the server running when this object goes (ctest's fixture).
    void keepRunning() { owned_ = false; }
    // Stops and removes the folder.
    void shutDown();

  private:
    explicit TestPostgresServer(std::string folder, bool owned)
        : folder_(std::move(folder)), owned_(owned) {}
    bool pgCtl(const std::string& action);

    std::string folder_;
    bool owned_;
    int databases_ = 0;
};

}  // namespace virelo::testing
