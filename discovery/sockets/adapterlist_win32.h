// The system's list of network adapters with their addresses (GetAdaptersAddresses()), which the
// interface listing and the host's addresses both read on Windows. It fetches; what an adapter
// means is the reader's.
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <iphlpapi.h>
#include <optional>
#include <vector>

namespace netlocus {

// The adapters with their addresses of `family`; nothing, with lastSocketError() set, on failure.
std::optional<std::vector<unsigned char>> adapterList(ULONG family);

// The first adapter of `list`, or null when it has none.
const IP_ADAPTER_ADDRESSES* firstAdapter(const std::vector<unsigned char>& list);

} // namespace netlocus
