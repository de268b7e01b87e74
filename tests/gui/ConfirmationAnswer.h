#pragma once

// Answers the next 充值确认 dialog the way an agent does: OK with the
// transaction password, or closed when the password is empty. What the
// dialog showed is kept for the test to compare.

#include "GuiFixture.h"

#include "recharge/FormConFirm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct ShownDialog
{
    QString type, account, amount, sellPrice;
    bool opened = false;
};

inline void answerNextDialog(ShownDialog &shown, const QString &password = QStringLiteral("123456"))
{
    QTimer::singleShot(0, [&shown, password] {
        auto *dialog = qobject_cast<FormConFirm *>(openForm(QStringLiteral("FormConFirm")));
        if (!dialog)
            return;
        shown = {dialog->LabelType->text(), dialog->LabelAccount->text(), dialog->LabelAmount->text(),
                 dialog->SellPrice->text(), true};
        if (password.isEmpty()) {
            dialog->reject();
            return;
        }
        QTest::keyClicks(dialog->PassWord, password);
        dialog->CommandOK->click();
    });
}
