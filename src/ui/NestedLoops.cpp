#include "ui/NestedLoops.h"

#include "ui/FileTypeNames.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {
QList<NestedLoops::Scope *> g_running;
QList<std::function<void()>> g_whenEnded;
bool g_ending = false;
bool g_finishPosted = false;

// The waiting work runs once the frames of the ended loops have unwound: from
// the event loop that runs next, and only if no loop has started meanwhile.
void finishWhenReturned()
{
    if (g_finishPosted)
        return;
    g_finishPosted = true;
    QTimer::singleShot(0, qApp, [] {
        g_finishPosted = false;
        if (!g_running.isEmpty())
            return; // the last of these posts again as it returns
        g_ending = false;
        for (const std::function<void()> &then : std::exchange(g_whenEnded, {})) {
            if (then)
                then();
        }
    });
}

QWidget *otherWindowNamed(const QString &name, const QWidget *except)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != except && widget->objectName() == name)
            return widget;
    }
    return nullptr;
}
} // namespace

namespace NestedLoops {

Scope::Scope(std::function<void()> end)
    : m_end(std::move(end))
{
    g_running.append(this);
    if (g_ending) {
        m_ended = true;
        if (m_end)
            m_end();
    }
}

Scope::~Scope()
{
    g_running.removeOne(this);
    if (g_running.isEmpty() && g_ending)
        finishWhenReturned();
}

int exec(QDialog *dialog)
{
    if (QWidget *open = otherWindowNamed(dialog->objectName(), dialog)) {
        open->raise();
        open->activateWindow();
        delete dialog;
        return QDialog::Rejected;
    }
    if (g_ending) {
        delete dialog;
        return QDialog::Rejected;
    }
    QPointer<QDialog> shown(dialog);
    Scope scope([shown] {
        if (shown)
            shown->reject();
    });
    return dialog->exec();
}

bool pause(int ms)
{
    // A loop ended before it runs would not see it: quit() is reset as exec() begins.
    if (g_ending)
        return false;
    QEventLoop loop;
    const Scope pausing([&loop] { loop.quit(); });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !pausing.ended();
}

bool isOpen(const QString &formName)
{
    return otherWindowNamed(formName, nullptr) != nullptr;
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters)
{
    auto *dialog = new QFileDialog(parent, caption, folder, filters);
    static FileTypeNames typeNames;
    dialog->setIconProvider(&typeNames);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QString chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [&chosen](const QString &file) { chosen = file; });
    exec(dialog);
    return chosen;
}

int running()
{
    return int(g_running.size());
}

void endAll(std::function<void()> then)
{
    if (g_running.isEmpty() && !g_ending) {
        if (then)
            then();
        return;
    }
    g_whenEnded.append(std::move(then));
    g_ending = true;
    // Ending one loop may end or start others: each is looked up before its turn.
    for (Scope *scope : QList<Scope *>(g_running)) {
        if (!g_running.contains(scope) || scope->m_ended)
            continue;
        scope->m_ended = true;
        if (scope->m_end)
            scope->m_end();
    }
    if (g_running.isEmpty())
        finishWhenReturned();
}

bool ending()
{
    return g_ending;
}

} // namespace NestedLoops
