// The start-up show state: the show command that the desktop hands to the process (the SW_ values
// of Windows), applied to the main window once it has been created and shown.
#pragma once

class QWidget;

namespace netlocus {

// SW_SHOWDEFAULT: what a process gets that was handed no show command.
inline constexpr int showDefault = 10;

enum class StartupShow { AsShown, Maximized, MinimizedWithoutActivation };

// 3 (SW_SHOWMAXIMIZED) maximises and 7 (SW_SHOWMINNOACTIVE) minimises without activating; every
// other command leaves the window as it was shown.
StartupShow startupShowFor(int showCommand);

// The show command of this process: on Windows the start-up information's when it is marked as
// carrying one (STARTF_USESHOWWINDOW), else showDefault; other systems hand none.
int startupShowCommand();

// Applies this process's start-up show state to `window`, which is shown.
void applyStartupShow(QWidget& window);

// The system's way of minimising a shown window without activating it.
void showMinimizedWithoutActivation(QWidget& window);

} // namespace netlocus
