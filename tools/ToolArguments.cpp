/*
 * Sorts a command's arguments into files and options in one pass, stopping at the first bad one.
 * The caller's allowed set is checked before an option is interpreted, so each command rejects
 * options it does not take.
 */
#include "ToolCommands.h"

namespace scandeck {

Result<ToolArguments> parseToolArguments(const std::vector<std::string>& args,
                                         const std::set<std::string>& allowed) {
    ToolArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            parsed.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (allowed.count(arg) == 0) {
            return failure("unknown option '" + arg + "'");
        }
        if (arg == "--json") {
            parsed.json = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return failure("option '" + arg + "' needs a value");
        }
        // Taken as it stands, even with a leading dash: "-o --json" names an output file "--json".
        // A repeated option keeps its last value.
        const std::string& value = args[++i];
        if (arg == "--catalogue") {
            parsed.catalogue = value;
        } else if (arg == "--family") {
            parsed.family = value;
        } else if (arg == "--module") {
            parsed.module = value;
        } else if (arg == "--svg") {
            parsed.svg = value;
        } else {
            // Reached by "-o", and by whatever other allowed option has no branch above.
            parsed.output = value;
        }
    }
    return parsed;
}

} // namespace scandeck
