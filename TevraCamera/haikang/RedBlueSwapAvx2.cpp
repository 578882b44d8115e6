// The red-blue exchange for x86 processors with AVX2; this file alone is
// compiled with -mavx2 and is called only after a run-time check.

#include "haikang/RedBlueSwapKernel.h"

namespace tevra {

typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

void swapRedBlueAvx2(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
    swapRedBlueKernel<Bytes32>(from, to, pixels);
}

}  // namespace tevra
