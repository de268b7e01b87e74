#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Every message to the agent goes through here. The text is shown as plain
// text exactly as given (a service's <msg> may look like markup), its CR LF
// pairs as line breaks. Tests switch on the script mode: nothing is shown,
// each message is recorded, and the answer comes from the queue given with
// setNextAnswer (or the default button when it is empty). While the windows
// are being unloaded a box is not shown, and a box that is open then ends as
// if the agent had cancelled it (No, Cancel or OK).
class MessageBox
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };
    enum Buttons { Ok, YesNo, YesNoCancel };
    enum Answer { AnswerOk, Yes, No, Cancel };

    struct Record
    {
        Icon icon;
        QString title;
        QString text;
        Buttons buttons;
    };

    static Answer show(QWidget *parent, Icon icon, const QString &title, const QString &text,
                       Buttons buttons = Ok);

    // The conventional forms used throughout the client.
    static void warning(QWidget *parent, const QString &text) { show(parent, Warning, QStringLiteral("警告"), text); }
    static void failure(QWidget *parent, const QString &text) { show(parent, Critical, QStringLiteral("失败"), text); }
    static void information(QWidget *parent, const QString &text) { show(parent, Information, QStringLiteral("提示"), text); }

    // How many boxes have been shown so far: whoever must know whether the
    // agent was told something in the meantime compares two readings.
    static int shownCount();

    // Test seam.
    static void setScripted(bool scripted);
    static void setNextAnswer(Answer answer);
    static QList<Record> records();
    // Also forgets the queued answers and the action below.
    static void clearRecords();
    // Runs each time a scripted message is shown, before it is answered: what
    // happens while the agent has a message box open.
    static void setWhileShown(std::function<void()> action);
};
