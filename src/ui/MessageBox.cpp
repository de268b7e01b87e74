#include "ui/MessageBox.h"

#include "ui/NestedLoops.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>

namespace {
bool g_scripted = false;
QQueue<MessageBox::Answer> g_answers;
QList<MessageBox::Record> g_records;
std::function<void()> g_whileShown;
int g_shown = 0;

// A box shows at most this much of a text: a service's <msg> of a million
// characters would otherwise take seconds to lay out into a box taller
// than any screen. The rest is left out, marked by "…".
constexpr qsizetype kShownCharacters = 2000;
constexpr qsizetype kShownLines = 40;

// What a box shows of text: CR LF pairs (and lone CRs) as line breaks, and no
// more than the first kShownLines lines or kShownCharacters characters, a cut
// text ending in "…".
QString shownText(const QString &text)
{
    QString lines = text.left(kShownCharacters);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    bool cut = text.size() > kShownCharacters;
    qsizetype lineEnd = -1;
    for (qsizetype line = 0; line < kShownLines; ++line) {
        lineEnd = lines.indexOf(u'\n', lineEnd + 1);
        if (lineEnd < 0)
            break;
    }
    if (lineEnd >= 0) {
        lines.truncate(lineEnd);
        cut = true;
    }
    return cut ? lines + QStringLiteral("…") : lines;
}

MessageBox::Answer defaultAnswer(MessageBox::Buttons buttons)
{
    return buttons == MessageBox::Ok ? MessageBox::AnswerOk : MessageBox::Yes;
}

// What a box ended by unloading answers: the agent's way out of it.
MessageBox::Answer cancelAnswer(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Ok:
        return MessageBox::AnswerOk;
    case MessageBox::YesNo:
        return MessageBox::No;
    case MessageBox::YesNoCancel:
        break;
    }
    return MessageBox::Cancel;
}
} // namespace

MessageBox::Answer MessageBox::show(QWidget *parent, Icon icon, const QString &title,
                                    const QString &text, Buttons buttons)
{
    // While the windows are being unloaded no box opens: it is cancelled at once.
    if (NestedLoops::ending())
        return cancelAnswer(buttons);
    ++g_shown;
    if (g_scripted) {
        g_records.append({icon, title, text, buttons});
        NestedLoops::Scope shown(nullptr);
        if (g_whileShown)
            g_whileShown();
        if (shown.ended())
            return cancelAnswer(buttons);
        return g_answers.isEmpty() ? defaultAnswer(buttons) : g_answers.dequeue();
    }

    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                              QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    // Texts come from the service as they are: never read as markup, each
    // CR LF (or lone CR) a line break.
    const QString lines = shownText(text);
    // On the heap, and deleted here: its parent is never unloaded while it runs
    // (unloading ends it first), and a box is never a stack object of a window.
    QPointer<QMessageBox> box = new QMessageBox(icons[icon], title, lines, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    switch (buttons) {
    case Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, QStringLiteral("确定")},
        {QMessageBox::Yes, QStringLiteral("是(&Y)")},
        {QMessageBox::No, QStringLiteral("否(&N)")},
        {QMessageBox::Cancel, QStringLiteral("取消")},
    };
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box->button(button))
            shown->setText(caption);
    }
    NestedLoops::Scope running([box] {
        if (box)
            box->reject();
    });
    const int result = box->exec();
    delete box;
    if (running.ended())
        return cancelAnswer(buttons);
    switch (result) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Cancel:
        return Cancel;
    default:
        return AnswerOk;
    }
}

int MessageBox::shownCount()
{
    return g_shown;
}

void MessageBox::setScripted(bool scripted)
{
    g_scripted = scripted;
}

void MessageBox::setNextAnswer(Answer answer)
{
    g_answers.enqueue(answer);
}

QList<MessageBox::Record> MessageBox::records()
{
    return g_records;
}

void MessageBox::clearRecords()
{
    g_records.clear();
    g_answers.clear();
    g_whileShown = nullptr;
}

void MessageBox::setWhileShown(std::function<void()> action)
{
    g_whileShown = std::move(action);
}
