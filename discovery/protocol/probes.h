// The two probes that every search broadcasts, in the order they are sent.
#pragma once

#include <array>
#include <string_view>

namespace netlocus {

inline constexpr std::u16string_view knxServerProbe = u"Searching olts\n";
inline constexpr std::u16string_view voiceControlProbe = u"Searching osls\n";
inline constexpr std::array<std::u16string_view, 2> searchProbes = {knxServerProbe,
                                                                    voiceControlProbe};

// The UDP port that probes go to and that the endpoint holds.
inline constexpr unsigned short discoveryPort = 2198;

} // namespace netlocus
