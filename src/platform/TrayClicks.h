#pragma once

// The notification icon answers the agent while a modal window is open (系统设置,
// a message box, the promotion popup), so its menu's 退出系统 and 切换帐号 are
// always within reach. Windows' icon is not a window of the client and always
// answers; on X11 it is a window like any other, which a modal one would
// block.
namespace TrayClicks {

// Lets the icon's clicks through from now on; calling it again changes nothing.
void passModalWindows();

} // namespace TrayClicks
