#include "platform/TrayClicks.h"

// The shell's notification icon reaches the client through a message window
// of Qt's own, which no modal window blocks.
void TrayClicks::passModalWindows()
{
}
