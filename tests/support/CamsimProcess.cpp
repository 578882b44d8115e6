#include "CamsimProcess.h"

#include <signal.h>

#include <chrono>

namespace tevratest {

bool CamsimProcess::start(const std::string& program, const std::string& address, const std::string& descriptionFile,
                          const std::vector<std::string>& extra) {
    problem.clear();
    std::vector<std::string> argv = {program, "--gige", address};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(descriptionFile);
    if (!process.startUntilLine(argv, "ready", std::chrono::seconds(30))) {
        problem = process.error() + "; its errors are above";
        return false;
    }
    return true;
}

int CamsimProcess::terminate() {
    // As long as it takes: the exit status is what the caller judges.
    return process.stop(SIGTERM, std::chrono::hours(1));
}

}  // namespace tevratest
