/*
 * Sorts a command's words into options and operands in one pass from left to right, checking each
 * option against the list the caller passes in. The first bad option ends the pass with a failure,
 * so no partial result is returned.
 */
#include "cli/arguments.h"

namespace virelo::cli {

std::optional<std::string> ParsedArguments::value(const std::string& option) const {
    auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

Result<ParsedArguments> ParseArguments(const Arguments& words,
                                       std::initializer_list<OptionSpec> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The empty test must precede word[0]. A negative number such as "-5" counts as an option
        // unless "--" came earlier.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& known : options) {
            if (word == known.name)
                spec = &known;
        }
        if (spec == nullptr)
            return Status::Failure("opzione sconosciuta '" + word + "'");
        std::string value;
        if (spec->takesValue) {
            if (i + 1 >= words.size())
                return Status::Failure("l'opzione " + word + " vuole un valore");
            // The next word is taken whatever it looks like, even "--", and skipped by the loop.
            value = words[++i];
        }
        // A repeated option keeps its last value.
        parsed.options[word] = value;
    }
    return parsed;
}

}  // namespace virelo::cli
