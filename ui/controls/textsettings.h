// The text settings that a control or list entry carries of its own, and the flags that say which
// of them it takes from its look instead (StyledSettings).
#pragma once

#include "ui/theme/fontstyle.h"

#include <QFlags>

namespace netlocus {

// One group of text settings. A group listed in a control's StyledSettings comes from its look;
// every other group comes from the control's own settings.
enum class TStyledSetting {
    Family = 0x1,
    Size = 0x2,
    Style = 0x4,
    FontColor = 0x8,
    Other = 0x10, // alignment, wrapping and trimming
};
Q_DECLARE_FLAGS(TStyledSettings, TStyledSetting)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStyledSettings)

inline constexpr TStyledSettings allStyledSettings =
    TStyledSetting::Family | TStyledSetting::Size | TStyledSetting::Style |
    TStyledSetting::FontColor | TStyledSetting::Other;

} // namespace netlocus
