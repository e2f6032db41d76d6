// What assistive technology sees of a TListBox: a list whose children are its entries, each a
// list item named by its label whose press action clicks it. Within the focused list the
// selected entry holds the focus. Entries are not QObjects, so their interfaces are made when a
// tool first asks for them and the list drops them with the entry. Whoever builds a window with
// lists installs the factory, as Qt's own widgets' interfaces are installed for them.
#pragma once

namespace netlocus {

// Registers the interface factory for TListBox; safe to call more than once.
void installListBoxAccessibility();

} // namespace netlocus
