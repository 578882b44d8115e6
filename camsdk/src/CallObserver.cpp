#include "CallObserver.h"

namespace camsdk {

namespace detail {
std::atomic<CallObserver*> installedObserver{nullptr};
}

void setCallObserver(CallObserver* observer) { detail::installedObserver.store(observer, std::memory_order_release); }

}  // namespace camsdk
