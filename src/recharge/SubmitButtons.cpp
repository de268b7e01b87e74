/*
 * Wires each recharge frame's submit button to the Submission object. Every click reads that
 * frame's controls into a Submission order struct and calls the matching submit method. The
 * phone-credit button is connected at once. The data-pack, QQ, game and batch buttons are
 * connected through whenBuilt callbacks, once their frames' controls exist. It also sets
 * Submission's three batch-box hooks, which reach the box through panel.batch.build().
 */
#include "recharge/SubmitButtons.h"

#include "recharge/AmountBox.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/FlowFrame.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/PriceLabel.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"
#include "recharge/Submission.h"
#include "ui/ClickableLabel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextCursor>

namespace {
// Pairs what the label shows with the price it holds. The checks compare the first against "维护"
// and the second against the balance.
PriceState priceOf(const PriceLabel *label)
{
    return {label->text(), label->price()};
}

// The chosen area's id as an integer ("0" for "无区服"); "" when none is chosen.
QString areaId(const QComboBox *area)
{
    // An index of -1 means nothing is chosen and gives "". Otherwise the item data is turned into
    // an integer and back into text.
    return area->currentIndex() < 0 ? QString() : QString::number(area->currentData().toInt());
}

// Fills only the shared fields. amountChosen just records that some index is selected; channel is
// left empty for the phone-credit caller to set.
Submission::NumberOrder numberOrder(const NumberField *number, const QLabel *attribution, const QComboBox *amount,
                                    const PriceLabel *price)
{
    Submission::NumberOrder order;
    order.fields = {number->text(), attribution->text(), amount->currentIndex() >= 0, priceOf(price)};
    order.amount = amount->currentText();
    return order;
}

// Gives the batch box the focus with the first place of a line selected.
void selectLine(BatchBox *box, const QString &line)
{
    box->setFocus();
    // Focus is set before the search, so the box gets it even when the line is not found. indexOf
    // finds the first match, so a line typed twice selects its first copy.
    const int at = box->toPlainText().indexOf(line);
    if (at < 0)
        return;
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(at);
    // The anchor stays at the start and the cursor moves to the end, so exactly the line's
    // characters end up selected.
    cursor.setPosition(at + int(line.size()), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}
} // namespace

void connectSubmitButtons(RechargePanel &panel, Submission &submission)
{
    PhoneCreditFrame *phone = panel.phone;
    // Using &submission as the connection context drops the connection when Submission is
    // destroyed. The frame pointer is captured by value.
    QObject::connect(phone->CommandMb, &QPushButton::clicked, &submission, [phone, &submission] {
        Submission::NumberOrder order = numberOrder(phone->Mobile, phone->Attribution, phone->ComboAmount, phone->MbPrice);
        // The frame's partner() number becomes the channel text that goes out as the "partner"
        // parameter.
        order.channel = QString::number(phone->partner());
        submission.submitPhoneCredit(order);
    });

    // The other frames' buttons are wired when their controls are built.
    panel.flow.whenBuilt(&submission, [&submission](FlowFrame *flow) {
        QObject::connect(flow->CommandFl, &QPushButton::clicked, &submission, [flow, &submission] {
            submission.submitDataPack(
                numberOrder(flow->FlowAccount, flow->Attribution2, flow->FlowAmount, flow->MbPrice2));
        });
    });

    panel.qq.whenBuilt(&submission, [&submission](QQFrame *qq) {
        QObject::connect(qq->CommandQQ, &QPushButton::clicked, &submission, [qq, &submission] {
            Submission::QQOrder order;
            // The values follow QQOrderFields' member order. The area counts as asked only while
            // its list is both visible and enabled.
            order.fields = {qq->QQNum->text(),
                            qq->ComboPid->currentIndex() >= 0,
                            qq->QQAmount->currentText(),
                            !qq->ComboArea->isHidden() && qq->ComboArea->isEnabled(),
                            qq->ComboArea->currentIndex() >= 0,
                            priceOf(qq->QQPrice)};
            order.product = qq->ComboPid->currentText();
            order.productId = qq->ComboPid->currentData().toString();
            order.areaId = areaId(qq->ComboArea);
            submission.submitQQ(order);
        });
    });

    panel.game.whenBuilt(&submission, [&submission](GameFrame *game) {
        QObject::connect(game->GameSubmit, &QPushButton::clicked, &submission, [game, &submission] {
            Submission::GameOrder order;
            // The values follow GameOrderFields' member order. The pass is read only while its
            // field is visible; otherwise it is "", which the checks treat as a game without a
            // pass.
            order.fields = {game->GameAccount->text(),
                            game->GameAmount->currentText(),
                            game->GameArea->isEnabled(),
                            game->GameArea->currentIndex() >= 0,
                            priceOf(game->GamePrice),
                            game->GameTxz->isHidden() ? QString() : game->GameTxz->text()};
            order.game = game->GameName->currentText();
            order.productId = game->GameName->currentData().toString();
            order.areaId = areaId(game->GameArea);
            submission.submitGame(order);
        });
    });

    // These hooks capture the panel by reference, so the panel must outlive any call Submission
    // makes through them.
    submission.selectBatchLine = [&panel](const QString &line) { selectLine(panel.batch.build()->PlMobile, line); };
    submission.clearBatchBox = [&panel] { panel.batch.build()->PlMobile->clear(); };
    submission.returnBatchLines = [&panel](const QStringList &numbers) {
        BatchBox *box = panel.batch.build()->PlMobile;
        // The hint is cleared first so its text is not kept as typed content. Returned numbers go
        // above what the box holds: ["a","b"] over "c" gives "a\nb\nc", and over an empty box
        // gives "a\nb".
        box->clearHint();
        const QString typed = box->toPlainText();
        box->setPlainText(numbers.join(QLatin1Char('\n')) + (typed.isEmpty() ? QString() : QLatin1Char('\n') + typed));
    };
    panel.batch.whenBuilt(&submission, [&submission](BatchFrame *batch) {
        QObject::connect(batch->CommandPl, &QPushButton::clicked, &submission, [batch, &submission] {
            const bool hint = batch->PlMobile->showsHint();
            // While the box shows its hint, the numbers are sent as "" so the hint is never read
            // as numbers; the count still comes from the box. The amount is "" when no index is
            // selected.
            submission.submitBatch({hint ? QString() : batch->PlMobile->toPlainText(), batch->PlMobile->count(),
                                    batch->PlAmount->currentIndex() >= 0 ? batch->PlAmount->currentText() : QString(),
                                    batch->SumNum->text()});
        });
    });
}
