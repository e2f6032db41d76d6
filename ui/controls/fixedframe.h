// A window of fixed size keeps that size when it is maximised, as a shortcut's run setting may
// start it: it is maximised all the same, at its own size, and nothing is stretched around it.
#pragma once

class QWidget;

namespace netlocus {

// Keeps `window`'s maximised size its own for as long as the window lives.
void keepFixedSizeWhenMaximised(QWidget& window);

} // namespace netlocus
