#include "SparseMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace camsim {

namespace {

// The bytes of [address, address + length) that lie inside the address space.
std::size_t clampedLength(std::uint64_t address, std::size_t length) {
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - address;
    return length == 0 ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length - 1, room) + 1);
}

// Calls piece(pageIndex, inPage, done, chunk) for each run of the clamped
// [address, address + length) that lies in one page: `chunk` bytes from
// offset `inPage` of page `pageIndex`, `done` bytes into the access.
template <typename Piece>
void forEachPagePiece(std::uint64_t address, std::size_t length, Piece piece) {
    constexpr std::size_t kPageSize = SparseMemory::kPageSize;
    length = clampedLength(address, length);
    std::size_t done = 0;
    while (done < length) {
        const std::uint64_t at = address + done;
        const std::uint64_t pageIndex = at / kPageSize;
        const std::size_t inPage = static_cast<std::size_t>(at % kPageSize);
        const std::size_t chunk = std::min(length - done, kPageSize - inPage);
        piece(pageIndex, inPage, done, chunk);
        done += chunk;
    }
}

}  // namespace

void SparseMemory::read(std::uint64_t address, void* out, std::size_t length) const {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::memset(bytes, 0, length);
    forEachPagePiece(address, length,
                     [&](std::uint64_t pageIndex, std::size_t inPage, std::size_t done, std::size_t chunk) {
                         const auto page = pages.find(pageIndex);
                         if (page != pages.end()) std::memcpy(bytes + done, page->second->data() + inPage, chunk);
                     });
}

void SparseMemory::write(std::uint64_t address, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    forEachPagePiece(address, length,
                     [&](std::uint64_t pageIndex, std::size_t inPage, std::size_t done, std::size_t chunk) {
                         auto& page = pages[pageIndex];
                         if (!page) page = std::make_unique<Page>(Page{});
                         std::memcpy(page->data() + inPage, bytes + done, chunk);
                     });
}

}  // namespace camsim
