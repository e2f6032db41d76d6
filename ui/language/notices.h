// The notice that the empty device list shows when a search could not run or nothing answered:
// the likely reasons and what to do, in the interface language as the captions are (the same
// codes and aliases, English for every other code).
#pragma once

#include "discovery/diagnosis/searchnotice.h"

#include <QString>
#include <vector>

namespace netlocus {

// The notice for `reasons` (noticeReasons()) in the language `lang`; empty when there are none.
QString noticeText(const QString& lang, const std::vector<NoticeReason>& reasons,
                   const SearchSurroundings& surroundings);

} // namespace netlocus
