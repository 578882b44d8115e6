#include "ToolRun.h"

#include <algorithm>

namespace tevratest {
namespace {

// The test's environment for the child: TEVRA_SIM_CAMERAS removed, so that no
// camera leaks in from the caller's shell, then `environment` applied.
ChildOptions toolOptions(const std::vector<EnvSetting>& environment) {
    ChildOptions options;
    options.environment.push_back("TEVRA_SIM_CAMERAS");
    for (const auto& setting : environment)
        options.environment.push_back(setting.unset ? setting.name : setting.name + "=" + setting.value);
    options.input = Input::Null;
    options.err = Output::Capture;
    return options;
}

std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// -1 when it did not exit normally (a crash, a signal) or did not start.
int exitCodeOf(const ChildProcess& child, int status) { return child.endedBySignal() ? -1 : status; }

ToolRun runToEnd(const std::vector<std::string>& argv, const ChildOptions& options) {
    ChildProcess child;
    ToolRun run;
    if (!child.start(argv, options)) {
        run.err = child.error();
        return run;
    }
    run.exitCode = exitCodeOf(child, child.wait());
    run.out = child.output();
    run.err = child.errorOutput();
    return run;
}

}  // namespace

const char* toolPath() { return TEVRACAM_INSTALLED; }

ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<EnvSetting>& environment) {
    return runProgram(TEVRACAM_INSTALLED, arguments, environment);
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<EnvSetting>& environment) {
    return runToEnd(commandLine(program, arguments), toolOptions(environment));
}

ToolRun runToolOnTerminal(const std::vector<std::string>& arguments) {
    ChildOptions options = toolOptions({});
    options.terminal = true;
    return runToEnd(commandLine(TEVRACAM_INSTALLED, arguments), options);
}

ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const std::vector<EnvSetting>& environment,
                         const std::filesystem::path& workingDirectory) {
    ChildOptions options = toolOptions(environment);
    options.workingDirectory = workingDirectory.string();
    process.start(commandLine(TEVRACAM_INSTALLED, arguments), options);
}

int ToolProcess::waitFor(std::chrono::milliseconds timeout) {
    if (ended) return exitCode;
    const int status = process.waitFor(timeout);
    if (status == ChildProcess::kStillRunning) return kStillRunning;
    ended = true;
    exitCode = exitCodeOf(process, status);
    return exitCode;
}

std::vector<std::string> fileNames(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tevratest
