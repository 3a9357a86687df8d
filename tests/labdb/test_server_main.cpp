// Starts the tests' PostgreSQL server for ctest's fixture and writes its
// folder to a file, or stops the one named there:
//     labdb_test_server start FILE | stop FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/labdb/test_postgres_server.h"

using virelo::testing::TestPostgresServer;

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string action = argv[1];
    const std::string file = argv[2];
    if (action == "start") {
        std::string whyNot;
        auto server = TestPostgresServer::Start(&whyNot);
        std::ofstream(file, std::ios::trunc) << (server ? server->folder() : "");
        if (!server) {
            std::printf("no PostgreSQL server for the tests: %s\n", whyNot.c_str());
            return 0;  // the tests skip, each saying why
        }
        server->keepRunning();
        return 0;
    }
    std::string folder;
    std::ifstream(file) >> folder;
    if (!folder.empty())
        TestPostgresServer::Attach(folder)->shutDown();
    std::remove(file.c_str());
    return 0;
}
