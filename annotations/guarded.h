#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "annotations/annotation_messages.h"
#include "annotations/db_result.h"
#include "annotations/sqlite_error.h"

namespace virelo {

// Runs one database operation and turns whatever it throws into the user's
// message, so that no exception leaves the annotations library: a body
// returning nothing gives a DbStatus, a body returning T a DbResult<T>.
template <typename Body>
auto Guarded(const std::string& databasePath, Body&& body) {
    using Value = std::invoke_result_t<Body>;
    using Outcome = std::conditional_t<std::is_void_v<Value>, DbStatus, DbResult<Value>>;
    try {
        if constexpr (std::is_void_v<Value>) {
            body();
            return DbStatus::Ok();
        } else {
            return Outcome(body());
        }
    } catch (const SqliteError& error) {
        return Outcome(DbStatus::Failed(DescribeDbFailure(databasePath, error)));
    } catch (const std::exception& error) {
        return Outcome(DbStatus::Failed(DescribeUnexpectedDbFailure(databasePath, error.what())));
    } catch (...) {
        return Outcome(DbStatus::Failed(DescribeUnexpectedDbFailure(databasePath, "?")));
    }
}

}  // namespace virelo
