#include "core/UnloadForms.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
constexpr char kUnloading[] = "tovaluUnloading";
}

void UnloadForms(const QString &keep1, const QString &keep2)
{
    QList<QPointer<QWidget>> forms;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const QString name = widget->objectName();
        if (name.startsWith(QLatin1String("Form")) && name != keep1 && name != keep2)
            forms << widget;
    }
    // Closing one form may unload others; each is checked before its turn.
    for (const QPointer<QWidget> &form : forms) {
        if (form)
            unloadForm(form);
    }
}

void unloadForm(QWidget *form)
{
    if (isUnloading(form))
        return;
    form->setProperty(kUnloading, true);
    const bool deletesItself = form->testAttribute(Qt::WA_DeleteOnClose);
    form->close();
    if (!deletesItself)
        form->deleteLater();
}

bool isUnloading(const QWidget *form)
{
    return form->property(kUnloading).toBool();
}
