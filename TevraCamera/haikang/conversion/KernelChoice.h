#pragma once

// Which kernels the frame conversions run: the vector ones (AVX2) where the
// processor has them, or the portable ones everywhere. The library always
// runs the fastest it can; tests, benchmarks and fuzzers, which link the
// conversions in (tevra_frame_conversion), choose the portable ones too, so
// that both are held to a reference on any machine. Not exported from
// libTevraCamera.so, and read from no environment variable.

namespace tevra {

enum class KernelChoice {
    Fastest,   // the vector kernels where the processor has them
    Portable,  // the portable kernels, whatever the processor
};

// From the next conversion on, on every thread.
void chooseKernels(KernelChoice choice);

// True when the conversions run the AVX2 kernels now: the processor has
// AVX2 and the portable kernels were not chosen.
bool vectorKernels();

}  // namespace tevra
