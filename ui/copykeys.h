// The window's copy keys. Copy (Ctrl+C, Ctrl+Insert and the keyboard's Copy key) puts the selected
// entry's whole label on the clipboard as a screen reader reads it: without control characters, and
// not cut to the row's width. Shift+Ctrl+C puts the entry's web address there. Both work wherever
// the keyboard focus is in the window; with no entry selected they leave the clipboard alone.
#pragma once

class QWidget;

namespace netlocus {

class TListBox;

// Binds both keys within `window`, for the entries of `list`, a control of that window.
void installCopyKeys(QWidget& window, const TListBox& list);

} // namespace netlocus
