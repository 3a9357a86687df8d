#pragma once

#include <stdexcept>
#include <string>

namespace virelo {

// A failed SQLite call: the engine's primary result code (SQLITE_BUSY,
// SQLITE_NOTADB, ...) and its own English message. Thrown by the SQLite
// wrapper and turned into the user's message by AnnotationDb; it never
// leaves the annotations library.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

    int code() const { return code_; }

  private:
    int code_;
};

// A database file the program does not open: one that another user owns
// or may write (its notes and marks could be forged), or that is no plain
// file. what() is the message to show.
class RefusedDatabaseFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace virelo
