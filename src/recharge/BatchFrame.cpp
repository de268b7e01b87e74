/*
 * Builds the batch phone-credit frame and keeps its two read-outs in step. The batch box reports
 * how many numbers it holds, the count label shows that number, and the total is recomputed as
 * count times the chosen amount whenever either one changes. The amount list holds eight fixed
 * face values, and SwitchSi only passes on a request to go back to the single frame.
 */
#include "recharge/BatchFrame.h"

#include "recharge/BatchBox.h"
#include "recharge/FrameControls.h"
#include "recharge/NumberRules.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace FrameControls;

void BatchFrame::buildControls()
{
    PlMobile = new BatchBox(this);
    field(PlMobile, QStringLiteral("PlMobile"), QStringLiteral("批量充值号码"), {120, 90, 2280, 2070});
    PlMobile->setToolTip(QStringLiteral("每行一个充值号码,最多100个"));

    caption(this, QStringLiteral("PlAmountCaption"), QStringLiteral("金额:"), {2460, 90, 600, 300});
    PlAmount = list(this, QStringLiteral("PlAmount"), QStringLiteral("充值金额"), {3120, 90, 840, 300});
    for (const char *amount : {"1", "2", "5", "10", "20", "30", "50", "100"})
        PlAmount->addItem(QLatin1String(amount));
    SwitchSi = tool(this, QStringLiteral("SwitchSi"), QStringLiteral(":/pictures/single.svg"),
                    QStringLiteral("单笔充值"), {4020, 75, 330, 330});

    caption(this, QStringLiteral("CountCaption"), QStringLiteral("笔数:"), {2460, 540, 600, 300});
    CountNum = Controls::label(this, QStringLiteral("CountNum"), QStringLiteral("0"), {3120, 540, 1200, 300});
    Controls::describeValue(CountNum, QStringLiteral("笔数"));
    caption(this, QStringLiteral("SumCaption"), QStringLiteral("总额:"), {2460, 960, 600, 300});
    SumNum = Controls::label(this, QStringLiteral("SumNum"), QStringLiteral("0"), {3120, 960, 1200, 300});
    Controls::describeValue(SumNum, QStringLiteral("总额"));

    CommandPl = submit(this, QStringLiteral("CommandPl"), {2520, 1770, 1500, 390});

    // The box emits countChanged only after it has tidied its text, so the count shown is always
    // that of the tidied lines.
    connect(PlMobile, &BatchBox::countChanged, this, &BatchFrame::showCount);
    // QComboBox::activated fires only on the user's choice, not on setCurrentIndex, which is why
    // selectFirstAmount calls showSum itself.
    connect(PlAmount, &QComboBox::activated, this, &BatchFrame::showSum);
    connect(SwitchSi, &QToolButton::clicked, this, &BatchFrame::singleRequested);
}

void BatchFrame::selectFirstAmount()
{
    PlAmount->setCurrentIndex(0);
    showSum();
}

void BatchFrame::showCount(int count)
{
    // showSum reads the count back from this label's text, so the label must be set before the
    // total is worked out.
    CountNum->setText(QString::number(count));
    showSum();
}

void BatchFrame::showSum()
{
    bool isNumber = false;
    // For example, 3 numbers with "20" chosen give 60. An empty or non-numeric amount leaves
    // isNumber false, and the previous total stays on the label.
    const qint64 amount = PlAmount->currentText().toLongLong(&isNumber);
    if (isNumber)
        SumNum->setText(QString::number(CountNum->text().toLongLong() * amount));
}
