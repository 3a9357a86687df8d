#pragma once

// What the PostgreSQL store's steps share: the values they bind, the rows
// they read, and the guard that turns a failure into the user's message.
// Only the store's own files include it.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "labdb/postgres_annotation_store.h"

namespace virelo::postgres_steps {

using Parameter = PgConnection::Parameter;

// A refusal before anything reaches the server.
class RefusedTitle : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The title folded as the program compares titles; throws RefusedTitle for
// one that is not UTF-8.
std::string KeyOf(std::string_view title);

template <typename Integer>
requires std::is_integral_v<Integer> std::string Whole(Integer value) {
    return std::to_string(value);
}

// Every digit a double holds.
std::string Real(double value);

std::int32_t Record(const PgRows& rows, int row);
std::optional<std::int16_t> Knob(const PgRows& rows, int row, const char* column);

// Who changed the row last and when, from its ModificatoDa and its
// ModificatoAlle as seconds since 1970 ("alle"), the time local "hh:mm".
NoteConflict LastChangeOf(const PgRows& rows);

}  // namespace virelo::postgres_steps

namespace virelo {

template <typename Body>
auto PostgresAnnotationStore::guarded(Body&& body) {
    using Value = std::invoke_result_t<Body>;
    using Outcome = std::conditional_t<std::is_void_v<Value>, Status, Result<Value>>;
    lastUnreachable_ = false;
    try {
        if constexpr (std::is_void_v<Value>) {
            body();
            return Status();
        } else {
            return Outcome(body());
        }
    } catch (const PgError& error) {
        if (error.connectionLost() || (open_ && open_->isBroken())) {
            open_.reset();
            lastUnreachable_ = true;
            return Outcome(Status::Failure(description_ + " non risponde: " + error.what()));
        }
        return Outcome(Status::Failure(description_ + ": " + error.what()));
    } catch (const postgres_steps::RefusedTitle& refused) {
        return Outcome(Status::Failure(refused.what()));
    } catch (const std::exception& error) {
        return Outcome(Status::Failure(description_ + ": " + error.what()));
    }
}

}  // namespace virelo
