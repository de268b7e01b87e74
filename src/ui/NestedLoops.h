#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every nested event loop the client runs for a window (a message box, a
// modal dialog, a blocking call, a pause) is entered through here or holds a
// Scope for its lifetime; unit/test_loops_registered finds any that does not. Unloading and
// quitting use it to end them all as if cancelled and to finish only once
// they have returned, so that no window is destroyed under a loop of its own.
namespace NestedLoops {

// A running loop, registered for its lifetime. end is how the loop is ended
// as if cancelled (a box answers No, a dialog is rejected, a call fails).
class Scope
{
public:
    explicit Scope(std::function<void()> end);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // True once the loop was ended from outside.
    bool ended() const { return m_ended; }

private:
    friend void endAll(std::function<void()>);
    std::function<void()> m_end;
    bool m_ended = false;
};

// Runs a modal dialog and returns its result. A window of the same name
// already open (or still being built) keeps the agent's attention instead:
// it is brought forward and this dialog is deleted unshown (result Rejected),
// as it is while the loops are being ended.
int exec(QDialog *dialog);

// True while a window of this object name exists (shown or being built).
bool isOpen(const QString &formName);

// Handles events for ms milliseconds, a registered loop: false when it was
// ended from outside before its time (or not begun, the loops being ended).
bool pause(int ms);

// The open-file dialog, run as above.
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters);

// The loops running now.
int running();

// Ends every running loop as if cancelled and calls then once none is left
// (at once when none runs). Until then no new box or dialog is shown and a
// new blocking call fails at once.
void endAll(std::function<void()> then);

// True while loops are being ended.
bool ending();

} // namespace NestedLoops
