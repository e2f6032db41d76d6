// What netlocus-scan says on standard error when a search could not run or nothing answered,
// and what the user can do about it; English, as the scan's other messages.
#pragma once

#include "discovery/diagnosis/searchnotice.h"

#include <string>
#include <vector>

namespace netlocus::scan {

// Why there is no network to search, for the interfaces the user named (`named`, empty for
// all): none of them is up with an IPv4 address, with advice for the links that are plugged in
// without one.
std::string noNetworkText(const std::vector<std::string>& named,
                          const std::vector<std::string>& unaddressedLinks);

// One message per reason that a search which ran found nothing (firewall, unaddressed links).
std::vector<std::string> silenceTexts(const std::vector<NoticeReason>& reasons,
                                      const SearchSurroundings& surroundings);

} // namespace netlocus::scan
