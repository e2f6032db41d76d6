/*
 * Decides when an empty search result needs a notice and which reasons that notice gives, working
 * only from the outcome and the state read of the host.
 */
#include "discovery/diagnosis/searchnotice.h"

namespace netlocus {

std::optional<std::chrono::steady_clock::duration>
untilExplaining(const SearchOutcome& outcome, bool anythingFound,
                std::chrono::steady_clock::duration sinceProbes) {
    if (anythingFound)
        return std::nullopt;
    // A search that never ran is explained at once; otherwise the remaining wait is returned, so
    // 1.2 s after the probes it is 1.8 s, and zero from 3 s on.
    if (!outcome.ran() || sinceProbes >= answerWait)
        return std::chrono::steady_clock::duration::zero();
    return answerWait - sinceProbes;
}

std::vector<NoticeReason> noticeReasons(const SearchOutcome& outcome,
                                        const SearchSurroundings& surroundings) {
    // A held port rules out every other reason; no network takes the place of a firewall, and a
    // link without an address can be added to either.
    if (outcome.portHeld)
        return {NoticeReason::portHeld};
    std::vector<NoticeReason> reasons;
    if (outcome.noNetwork)
        reasons.push_back(NoticeReason::noNetwork);
    else if (surroundings.firewall != HostFirewall::none)
        reasons.push_back(NoticeReason::firewall);
    if (!surroundings.unaddressedLinks.empty())
        reasons.push_back(NoticeReason::unaddressedLink);
    return reasons;
}

} // namespace netlocus
