#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "common/status.h"

namespace virelo::cli {

// An option a command takes: "--replace", or "--seconds N" with a value.
struct OptionSpec {
    const char* name;
    bool takesValue = false;
};

// The words after a command, split into its options and its operands in
// order. "--" ends the options (what follows is an operand even when it
// begins with "-"); "-" alone is an operand (standard input or output).
struct ParsedArguments {
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // a flag's value is empty

    bool has(const std::string& option) const { return options.count(option) > 0; }
    std::optional<std::string> value(const std::string& option) const;
};

// Fails, with the message to show, on an option the command does not take
// or one without its value.
Result<ParsedArguments> ParseArguments(const Arguments& words,
                                       std::initializer_list<OptionSpec> options = {});

// The operand "-": standard input or standard output.
inline bool IsStandardStream(const std::string& operand) {
    return operand == "-";
}

}  // namespace virelo::cli
