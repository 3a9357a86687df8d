#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/labdb/test_postgres_server.h"

namespace virelo::testing {

// A test on a fresh database of the suite's server (skipped, saying why,
// where there is none).
class SharedDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string whyNot;
        server_ = TestPostgresServer::Shared(&whyNot);
        if (!server_) {
            // Only missing programs skip; a server that fails to start fails.
            ASSERT_FALSE(TestPostgresServer::Installed()) << whyNot;
            GTEST_SKIP() << whyNot;
        }
        database_ = server_->newDatabase();
    }
    // The same database as another of the lab's people.
    std::string as(const std::string& role) const {
        return TestPostgresServer::AsRole(database_, role);
    }

    TestPostgresServer* server_ = nullptr;
    std::string database_;
};

// A test with a server of its own, which it may stop and start again: the
// suite's server is shared by the tests running beside it.
class OwnServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string whyNot;
        server_ = TestPostgresServer::Start(&whyNot);
        if (!server_) {
            // Only missing programs skip; a server that fails to start fails.
            ASSERT_FALSE(TestPostgresServer::Installed()) << whyNot;
            GTEST_SKIP() << whyNot;
        }
        database_ = server_->newDatabase();
    }

    std::unique_ptr<TestPostgresServer> server_;
    std::string database_;
};

}  // namespace virelo::testing
