#pragma once

#include <QString>

class QWidget;

// The client's windows are forms: top-level widgets whose object name begins
// with "Form" (FormMain, FormTray, FormLogin ...). Unloading a form closes it
// as the program does, without the questions or the hiding that a close by
// the agent brings, and deletes it.

// Unloads every open form whose name differs from both names; empty names keep nothing.
void UnloadForms(const QString &keep1, const QString &keep2);
void unloadForm(QWidget *form);
// True while the program unloads this form.
bool isUnloading(const QWidget *form);
