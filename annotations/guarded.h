#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "annotations/annotation_messages.h"
#include "annotations/sqlite_error.h"
#include "common/status.h"

namespace virelo {

// Runs one database operation and turns whatever it throws into the user's
// message, so that no exception leaves the annotations library: a body
// returning nothing gives a Status, a body returning T a Result<T>.
template <typename Body>
auto Guarded(const std::string& databasePath, Body&& body) {
    using Value = std::invoke_result_t<Body>;
    using Outcome = std::conditional_t<std::is_void_v<Value>, Status, Result<Value>>;
    try {
        if constexpr (std::is_void_v<Value>) {
            body();
            return Status();
        } else {
            return Outcome(body());
        }
    } catch (const SqliteError& error) {
        return Outcome(Status::Failure(DescribeDbFailure(databasePath, error)));
    } catch (const RefusedDatabaseFile& refused) {
        return Outcome(Status::Failure(refused.what()));
    } catch (const std::exception& error) {
        return Outcome(Status::Failure(DescribeUnexpectedDbFailure(databasePath, error.what())));
    } catch (...) {
        return Outcome(Status::Failure(DescribeUnexpectedDbFailure(databasePath, "?")));
    }
}

}  // namespace virelo
