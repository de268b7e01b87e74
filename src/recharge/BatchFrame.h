#pragma once

#include "recharge/FrameOnDemand.h"

class BatchBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// FrameCZ(4), batch phone credit: up to 100 numbers, one amount for all, the
// count and the total.
class BatchFrame : public FrameOnDemand
{
    Q_OBJECT

public:
    using FrameOnDemand::FrameOnDemand;

    // Selects the first amount ("1") and updates the total.
    void selectFirstAmount();

    BatchBox *PlMobile;
    QComboBox *PlAmount;
    QLabel *CountNum;
    QLabel *SumNum;
    QToolButton *SwitchSi;
    QPushButton *CommandPl;

signals:
    // SwitchSi: the single phone-credit frame comes back.
    void singleRequested();

protected:
    void buildControls() override;

private:
    void showCount(int count);
    void showSum();
};
