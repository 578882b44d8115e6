#include "TestNetwork.h"

#include <cstdio>
#include <cstdlib>

#include "LoopbackNamespace.h"

namespace tevratest {

void chooseProvider(Provider provider) {
    const char* names = provider == Provider::Sim            ? "sim"
                        : provider == Provider::AravisAndSim ? "aravis,sim"
                                                             : "aravis";
    setenv("TEVRA_PROVIDERS", names, 1);
    if (provider == Provider::AravisFake) {
        setenv("TEVRA_ARAVIS_FAKE", "1", 1);
    } else {
        unsetenv("TEVRA_ARAVIS_FAKE");
    }
}

std::string enterLoopbackNetwork(Provider provider) {
    chooseProvider(provider);
    const std::string problem = enterLoopbackNamespace();
    return problem.empty() ? problem : "no loopback-only network namespace: " + problem;
}

bool enterLoopbackNetworkOrSay(Provider provider, const char* program) {
    const std::string problem = enterLoopbackNetwork(provider);
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s: %s; not run\n", program, problem.c_str());
    return false;
}

}  // namespace tevratest
