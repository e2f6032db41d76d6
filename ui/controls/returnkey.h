// The keys that act as Return: the main keyboard's Return and the keypad's Enter.
#pragma once

#include <QKeyEvent>

namespace netlocus {

inline bool isReturnKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace netlocus
