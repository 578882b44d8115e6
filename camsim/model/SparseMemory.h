#pragma once

// Register memory of a simulated camera: any 64-bit address, stored in pages
// that exist only once written. Bytes never written read as 0. Not
// thread-safe: the camera model guards it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace camsim {

class SparseMemory {
public:
    static constexpr std::size_t kPageSize = 4096;

    // Accesses running past the top of the address space stop there: the
    // bytes beyond read as 0 and are not written.
    void read(std::uint64_t address, void* out, std::size_t length) const;
    void write(std::uint64_t address, const void* data, std::size_t length);

    std::size_t pagesInUse() const { return pages.size(); }

private:
    using Page = std::array<std::uint8_t, kPageSize>;
    std::unordered_map<std::uint64_t, std::unique_ptr<Page>> pages;
};

}  // namespace camsim
