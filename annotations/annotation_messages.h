#pragma once

#include <string>

namespace virelo {

class SqliteError;

// The message the program shows for a failed database step: Italian, in the
// program's voice, naming the database file (its full path).
std::string DescribeDbFailure(const std::string& databasePath, const SqliteError& error);

// The same for a failure that is not the database's own (out of memory).
std::string DescribeUnexpectedDbFailure(const std::string& databasePath, const std::string& what);

}  // namespace virelo
