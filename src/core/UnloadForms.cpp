/*
 * Closes and deletes the client's forms, the top-level widgets whose object name starts with
 * "Form", except up to two kept names. UnloadForms flags the chosen forms at once for isUnloading,
 * lets NestedLoops::endAll end every nested loop, then unloads each form still alive and runs the
 * continuation. unloadForm's second flag makes sure each form is closed only once.
 */
#include "core/UnloadForms.h"

#include "ui/NestedLoops.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
constexpr char kUnloading[] = "tovaluUnloading";
constexpr char kClosed[] = "tovaluClosed";

// The QPointer entries turn null when a form is deleted, so a list that is kept across a close can
// still be checked.
QList<QPointer<QWidget>> formsExcept(const QString &keep1, const QString &keep2)
{
    QList<QPointer<QWidget>> forms;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const QString name = widget->objectName();
        if (name.startsWith(QLatin1String("Form")) && name != keep1 && name != keep2)
            forms << widget;
    }
    return forms;
}
} // namespace

void UnloadForms(const QString &keep1, const QString &keep2, std::function<void()> then)
{
    // Marked at once, so that a form closing meanwhile asks nothing.
    for (const QPointer<QWidget> &form : formsExcept(keep1, keep2))
        form->setProperty(kUnloading, true);
    NestedLoops::endAll([keep1, keep2, then = std::move(then)] {
        // Closing one form may unload others; each is checked before its turn.
        for (const QPointer<QWidget> &form : formsExcept(keep1, keep2)) {
            if (form)
                unloadForm(form);
        }
        if (then)
            then();
    });
}

void unloadForm(QWidget *form)
{
    // A form already closed here is skipped, so a re-entrant unload never closes it twice.
    if (form->property(kClosed).toBool())
        return;
    form->setProperty(kUnloading, true);
    form->setProperty(kClosed, true);
    // This is read before close(), because close() deletes a form that has this attribute.
    const bool deletesItself = form->testAttribute(Qt::WA_DeleteOnClose);
    form->close();
    if (!deletesItself)
        form->deleteLater();
}

bool isUnloading(const QWidget *form)
{
    return form->property(kUnloading).toBool();
}
