#pragma once

#include <functional>

class QFocusEvent;
class QWidget;

// Leave-work: what a field does when the focus leaves it (a number lookup, a
// coupon check, a refresh of a list), work that may wait for the service.
// The click or key that moved the focus is not lost in that wait: while the
// work runs, the presses, releases and keys that reach the field's window are
// held back; once it is done, the press that moved the focus goes on to its
// control and the held ones follow as they came, each on the control it was
// meant for. Work that showed a message box drops them, press included: the
// agent has been told something and decides again.
namespace LeaveWork {

// Call from the field's focus handler: runs work when the focus moved to
// another control of the same window (not for a pop-up list or another
// window coming forward). Work done when a field is reached goes the same way.
void run(const QFocusEvent *event, QWidget *field, const std::function<void()> &work);

} // namespace LeaveWork
