#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QQueue>

namespace {
bool g_scripted = false;
QQueue<MessageBox::Answer> g_answers;
QList<MessageBox::Record> g_records;
std::function<void()> g_whileShown;

MessageBox::Answer defaultAnswer(MessageBox::Buttons buttons)
{
    return buttons == MessageBox::Ok ? MessageBox::AnswerOk : MessageBox::Yes;
}
} // namespace

MessageBox::Answer MessageBox::show(QWidget *parent, Icon icon, const QString &title,
                                    const QString &text, Buttons buttons)
{
    if (g_scripted) {
        g_records.append({icon, title, text, buttons});
        if (g_whileShown)
            g_whileShown();
        return g_answers.isEmpty() ? defaultAnswer(buttons) : g_answers.dequeue();
    }

    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                              QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    // Texts come from the service as they are: never read as markup, each
    // CR LF (or lone CR) a line break.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icons[icon], title, lines, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    case Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, QStringLiteral("确定")},
        {QMessageBox::Yes, QStringLiteral("是(&Y)")},
        {QMessageBox::No, QStringLiteral("否(&N)")},
        {QMessageBox::Cancel, QStringLiteral("取消")},
    };
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(caption);
    }
    switch (box.exec()) {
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
