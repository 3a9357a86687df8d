#pragma once

#include <string>

namespace virelo {

class SqliteError;

// The message the program shows for a failed database step: Italian, in the
// program's voice, naming the database file (its full path).
std::string DescribeDbFailure(const std::string& databasePath, const SqliteError& error);

// The same for a failure that is not the database's own (out of memory).
// The message for a database file that is not the user's own or that others
// may write, why saying which.
std::string RefusedDatabaseText(const std::string& databasePath, const std::string& why);
std::string DescribeUnexpectedDbFailure(const std::string& databasePath, const std::string& what);

}  // namespace virelo
