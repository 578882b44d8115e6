#include "ToolRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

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

// ToolProcess runs the tool with fork and files of its own rather than a
// ChildProcess: with its stdout and stderr on pipes, viewers started by
// parallel tests were seen to miss their X display.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments, std::string& program,
                                  const std::string& programPath = TEVRACAM_INSTALLED) {
    program = programPath;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int exitCodeOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Forks `programPath` (tevracam unless told; looked up in PATH when it has
// no slash) with stdout and stderr in files; the child's pid, or -1.
pid_t startTool(const std::vector<std::string>& arguments, const std::vector<EnvSetting>& environment,
                const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                const std::filesystem::path& workingDirectory = {},
                const std::string& programPath = TEVRACAM_INSTALLED) {
    std::string program;
    auto argv = argumentVector(arguments, program, programPath);
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || nullFd < 0) ::_exit(127);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
        ::unsetenv("TEVRA_SIM_CAMERAS");
        for (const auto& setting : environment) {
            if (setting.unset) {
                ::unsetenv(setting.name.c_str());
            } else {
                ::setenv(setting.name.c_str(), setting.value.c_str(), 1);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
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
    std::string pattern = (std::filesystem::temp_directory_path() / "tevracam-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    captureDirectory = pattern;
    child =
        startTool(arguments, environment, captureDirectory / "stdout", captureDirectory / "stderr", workingDirectory);
}

ToolProcess::~ToolProcess() {
    if (child > 0 && !reaped) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(captureDirectory, ignored);
}

int ToolProcess::waitFor(std::chrono::milliseconds timeout) {
    if (child <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped) {
        int waitStatus = 0;
        const pid_t done = ::waitpid(child, &waitStatus, WNOHANG);
        if (done == child) {
            reaped = true;
            exitCode = exitCodeOf(waitStatus);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return kStillRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitCode;
}

void ToolProcess::sendSignal(int signalNumber) const {
    if (child > 0 && !reaped) ::kill(child, signalNumber);
}

std::string ToolProcess::out() const { return readWhole(captureDirectory / "stdout"); }

std::string ToolProcess::err() const { return readWhole(captureDirectory / "stderr"); }

bool ToolProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (out().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
