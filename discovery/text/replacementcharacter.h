// U+FFFD, the character that stands in for what cannot be read as text: a byte that wire text
// has no character for, an unpaired surrogate on its way to UTF-8.
#pragma once

namespace netlocus {

inline constexpr char16_t replacementCharacter = u'\uFFFD';

} // namespace netlocus
