#pragma once

#include <functional>

class QFocusEvent;
class QWidget;

// Leave-work: what a field does when the focus leaves it (a number lookup, a
// coupon check, a refresh of a list), work that may wait for the service.
// The click or key that moved the focus is not lost in that wait: it acts
// once, after the work, on the control it was meant for; after a message box
// it is dropped, and input held behind a confirmation it opened is dropped
// (the rule in full is HeldInput's, in LeaveWork.cpp).
namespace LeaveWork {

// Call from the field's focus handler: runs work when the focus moved to
// another control of the same window (not for a pop-up list or another
// window coming forward). Work done when a field is reached goes the same way.
void run(const QFocusEvent *event, QWidget *field, const std::function<void()> &work);

} // namespace LeaveWork
