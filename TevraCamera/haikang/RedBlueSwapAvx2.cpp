// The fused red-blue exchange for x86 processors with AVX2; this file alone is
// compiled with -mavx2 and is called only after a run-time check.

#include "haikang/RedBlueSwapKernel.h"

namespace tevra {

typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

void swapRedBlueCopyAvx2(std::uint8_t* buffer, std::uint8_t* copy, std::size_t pixels) {
    swapRedBlueCopyKernel<Bytes32>(buffer, copy, pixels);
}

}  // namespace tevra
