/*
 * Turns the argument vector into a CommandLine. Options are read until "--". A help or version
 * request, or an unknown option, ends the scan at once with that action, and every other argument
 * is a file, made absolute from the start folder.
 */
#include "CommandLine.h"

#include "Catalog.h"

namespace jiaoyan::app {

const char* const kCommandLineUsage =
    "usage: jiaoyan [FILE...]\n"
    "  jiaoyan FILE          opens the window with FILE's report on the single-file page\n"
    "  jiaoyan FILE1 FILE2   opens the comparison page with FILE1 as file 1 and FILE2 as file 2\n"
    "  jiaoyan FILE...       more files: their reports on the single-file page, in order\n"
    "  jiaoyan --help        this text\n"
    "  jiaoyan --version     the version\n"
    "Options end at \"--\"; every argument after it is a file.\n";

CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& cwd) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            return {CommandLine::Action::Help, {}, {}, {}};
        } else if (!optionsEnded && arg == "--version") {
            return {CommandLine::Action::Version, {}, {}, {}};
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            return {CommandLine::Action::BadUsage,
                    {},
                    fill(Catalog::text("unknown option {option}"), {{"option", arg}}),
                    {}};
        } else {
            // Empty and absolute arguments are kept as given, and "a.txt" started from /home/u
            // becomes /home/u/a.txt without resolving "." or "..". A lone "-" is a file, since an
            // option needs a second character.
            if (arg.empty() || arg.front() == '/')
                line.files.push_back(arg);
            else if (cwd.empty())
                line.notFound.push_back(arg);
            else
                line.files.push_back(cwd + "/" + arg);
        }
    }
    return line;
}

} // namespace jiaoyan::app
