/*
 * Runs a private PostgreSQL server for the tests by calling its command-line programs in child
 * processes. Shared first looks for a server whose folder is named in a file, attaches to it if it
 * seems to be running, and otherwise starts one. Start prepares the folder, writes the access
 * rules and settings, starts the server and then creates the roles, in that order because each
 * step needs the one before. Ownership decides the end: an owning object stops the server and
 * deletes its folder when destroyed, an attached one leaves both alone.
 */
#include "tests/labdb/test_postgres_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "labdb/pg_connection.h"

namespace virelo::testing {
namespace {

namespace fs = std::filesystem;

// The folder of PostgreSQL's server programs, the newest installed.
std::string ServerBinaries() {
    std::string best;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // empty result then means "not installed".
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best)
            best = bin.string();
    }
    return best;
}

bool AsRoot() {
    return ::geteuid() == 0;
}

// Runs a program (as postgres when root), quietly; true when it exits 0.
bool Run(std::vector<std::string> words) {
    if (AsRoot())
        words.insert(words.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    const pid_t child = ::fork();
    if (child == 0) {
        // These pointers lead into words, which stays alive until execv replaces the process.
        // execv does not search PATH, so the first word must be a full path.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // The postgres user may have no right to enter the tests' working folder, so the child
        // moves to the root first. It leaves with _exit so that it does not run the parent's exit
        // handlers.
        if (::chdir("/") != 0)
            ::_exit(127);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as a failure, as does any non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

}  // namespace

bool TestPostgresServer::Installed() {
    return !ServerBinaries().empty();
}

std::unique_ptr<TestPostgresServer> TestPostgresServer::Start(std::string* whyNot) {
    const std::string bin = ServerBinaries();
    if (bin.empty()) {
        *whyNot = "PostgreSQL's server programs are not installed (package postgresql)";
        return nullptr;
    }
    if (AsRoot() && !::getpwnam("postgres")) {
        *whyNot = "running as root, and there is no postgres user to run the server as";
        return nullptr;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array. The server's
    // socket also lives here, and socket paths are limited to about a hundred bytes.
    char name[] = "/tmp/virelo-pg-XXXXXX";
    if (!::mkdtemp(name)) {
        *whyNot = "no temporary folder";
        return nullptr;
    }
    const std::string folder = name;
    // mkdtemp gives access to its creator alone, so the postgres user must own the folder before
    // initdb can write in it.
    if (AsRoot()) {
        const passwd* postgres = ::getpwnam("postgres");
        ::chown(name, postgres->pw_uid, postgres->pw_gid);
    }
    // From here on the object owns the folder, so every early return cleans up through the
    // destructor.
    std::unique_ptr<TestPostgresServer> server(new TestPostgresServer(folder, true));
    const std::string data = folder + "/data";
    if (!Run({bin + "/initdb", "-D", data, "-U", "virelo", "--auth=trust", "-E", "UTF8",
              "--no-locale", "-N"})) {
        *whyNot = "initdb failed in " + folder;
        return nullptr;
    }
    // Anna must give her password; everyone else is trusted.
    const std::string hba = data + "/pg_hba.conf";
    // PostgreSQL applies the first matching line, so anna's must stand before the general one.
    std::ofstream(hba, std::ios::trunc) << "local all anna scram-sha-256\n"
                                           "local all all trust\n";
    // When a setting appears twice in this file the last one wins, so appending overrides what
    // initdb wrote. Durability is switched off for speed, as the data is thrown away.
    Append(data + "/postgresql.conf",
           "listen_addresses = ''\nunix_socket_directories = '" + folder +
               "'\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
               "max_connections = 60\n");
    if (!server->pgCtl("start")) {
        *whyNot = "the server did not start (see " + folder + "/log)";
        return nullptr;
    }
    try {
        PgConnection admin(server->connectionTo("postgres"), "", 5);
        admin.run("CREATE ROLE anna LOGIN PASSWORD '" + std::string(kAnnaPassword) + "'");
        admin.run("CREATE ROLE bruno LOGIN");
        // A lab's databases belong to a group role its people are members of.
        admin.run("CREATE ROLE lab NOLOGIN");
        admin.run("GRANT lab TO anna, bruno");
    } catch (const PgError& error) {
        *whyNot = std::string("the server's roles could not be made: ") + error.what();
        return nullptr;
    }
    return server;
}

std::unique_ptr<TestPostgresServer> TestPostgresServer::Attach(const std::string& folder) {
    return std::unique_ptr<TestPostgresServer>(new TestPostgresServer(folder, false));
}

TestPostgresServer* TestPostgresServer::Shared(std::string* whyNot) {
    static std::unique_ptr<TestPostgresServer> shared;
    static std::string reason;
    static bool tried = false;
    // One attempt per process: after a failure, later calls return null with the same reason
    // instead of trying again.
    if (!tried) {
        tried = true;
        std::string given;
        if (const char* file = std::getenv(kFolderFileVariable))
            std::ifstream(file) >> given;
        if (!given.empty() && fs::exists(given + "/data/postmaster.pid"))
            shared = Attach(given);
        else
            shared = Start(&reason);
    }
    if (!shared)
        *whyNot = reason;
    return shared.get();
}

TestPostgresServer::~TestPostgresServer() {
    if (owned_)
        shutDown();
}

void TestPostgresServer::shutDown() {
    pgCtl("stop");
    std::error_code error;
    fs::remove_all(folder_, error);
    // Keeps the destructor from stopping and deleting a second time after an explicit call.
    owned_ = false;
}

bool TestPostgresServer::pgCtl(const std::string& action) {
    // -w waits until the action is complete, so a successful start means the server accepts
    // connections. Fast mode ends open sessions on stop instead of waiting for them.
    std::vector<std::string> words{ServerBinaries() + "/pg_ctl", "-D", folder_ + "/data", "-w",
                                   "-s"};
    if (action == "start")
        words.insert(words.end(), {"-l", folder_ + "/log"});
    else
        words.insert(words.end(), {"-m", "fast"});
    words.push_back(action);
    return Run(words);
}

bool TestPostgresServer::stop() {
    return pgCtl("stop");
}

// This is a plain start, so stop must have been called before.
bool TestPostgresServer::restart() {
    return pgCtl("start");
}

std::string TestPostgresServer::connectionTo(const std::string& database,
                                             const std::string& role) const {
    // libpq takes a host that begins with a slash as a socket folder. The user comes last because
    // AsRole cuts the text at "user=" and puts another role there.
    return "host=" + folder_ + " dbname=" + database + " user=" + role;
}

std::string TestPostgresServer::AsRole(const std::string& connection, const std::string& role) {
    return connection.substr(0, connection.rfind("user=")) + "user=" + role;
}

std::string TestPostgresServer::newDatabase(const std::string& role) {
    // The process id keeps test binaries that share a server apart, and the counter separates
    // databases within one: process 4120 makes t4120_1, then t4120_2.
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    PgConnection admin(connectionTo("postgres"), "", 5);
    admin.execute("CREATE DATABASE " + name + " OWNER lab");
    return connectionTo(name, role);
}

}  // namespace virelo::testing
