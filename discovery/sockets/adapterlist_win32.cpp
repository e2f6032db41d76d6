#include "discovery/sockets/adapterlist_win32.h"

namespace netlocus {

std::optional<std::vector<unsigned char>> adapterList(ULONG family) {
    constexpr ULONG skipped =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // The list can grow between the call that tells its size and the next.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        const ULONG result =
            ::GetAdaptersAddresses(family, skipped, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == NO_ERROR)
            return buffer;
        if (result == ERROR_NO_DATA) // no adapter has an address of the family
            return std::vector<unsigned char>();
        if (result != ERROR_BUFFER_OVERFLOW) {
            setLastSocketError(static_cast<int>(result));
            return std::nullopt;
        }
    }
    setLastSocketError(ERROR_BUFFER_OVERFLOW);
    return std::nullopt;
}

const IP_ADAPTER_ADDRESSES* firstAdapter(const std::vector<unsigned char>& list) {
    return list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
}

} // namespace netlocus
