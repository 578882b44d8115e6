#include "haikang/conversion/KernelChoice.h"

#include <atomic>

namespace tevra {
namespace {

std::atomic<bool> portableChosen{false};

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace

void chooseKernels(KernelChoice choice) { portableChosen.store(choice == KernelChoice::Portable); }

bool vectorKernels() { return processorHasAvx2() && !portableChosen.load(std::memory_order_relaxed); }

}  // namespace tevra
