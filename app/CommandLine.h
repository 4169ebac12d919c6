#pragma once
// What the desktop tool was started with: files to open, or a question answered
// on the terminal without a window.
#include <string>
#include <vector>

namespace jiaoyan::app {

struct CommandLine {
    enum class Action { Open, Help, Version, BadUsage };
    Action action = Action::Open;
    std::vector<std::string> files; // absolute: relative names are taken from `cwd`
    std::string problem;            // for BadUsage
    // Relative names given when `cwd` is not known: not found, never looked up elsewhere.
    std::vector<std::string> notFound;
};

// `cwd`: the folder the tool was started from; empty when it cannot be determined.
CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& cwd);

extern const char* const kCommandLineUsage;

} // namespace jiaoyan::app
