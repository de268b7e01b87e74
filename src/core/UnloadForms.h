#pragma once

#include <QString>

#include <functional>

class QWidget;

// The client's windows are forms: top-level widgets whose object name begins
// with "Form" (FormMain, FormTray, FormLogin ...). Unloading a form closes it
// as the program does, without the questions or the hiding that a close by
// the agent brings, and deletes it.
//
// No form is destroyed while a nested loop runs (a message box, a dialog, a
// blocking call): unloading first ends them all as if cancelled and
// completes once they have returned; then runs.

// Unloads every open form whose name differs from both names; empty names keep nothing.
void UnloadForms(const QString &keep1, const QString &keep2, std::function<void()> then = {});
void unloadForm(QWidget *form);
// True while the program unloads this form (from the request on).
bool isUnloading(const QWidget *form);
