#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/status.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {

// The value of a database result; a failure fails the test and gives an
// empty value, so that the test goes on without touching what is not there.
template <typename T>
T ValueOf(const Result<T>& result) {
    EXPECT_TRUE(result.ok()) << result.message();
    return result.ok() ? result.value() : T{};
}

// The database file of a folder, as the program names it.
std::string DatabaseIn(const std::string& folder);

// Straight through SQLite's C library, not through the program's wrapper:
// runs SQL on a file (creating it) to build fixtures.
void ExecuteSql(const std::string& path, const std::string& sql);

// "name TYPE" of each column of a table, in table order (empty when the
// table is missing), read with PRAGMA table_info.
std::vector<std::string> ColumnsOf(const std::string& path, const std::string& table);

// The schema text of a table (its CREATE TABLE statement as the file keeps
// it), found without regard to case; empty when missing.
std::string TableSql(const std::string& path, const std::string& table);

// The number of rows of a table, -1 when the file has no such table.
long RowCount(const std::string& path, const std::string& table);

// Whether this process may write into a folder whose permissions forbid it
// (it runs as root): then a read-only folder cannot make creation fail.
bool PermissionsAreIgnored(const std::string& scratchFolder);

}  // namespace virelo::testing
