#include "recharge/FrameOnDemand.h"

void FrameOnDemand::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    buildControls();
    emit built();
}

void FrameOnDemand::whenBuilt(QObject *receiver, std::function<void()> work)
{
    if (m_built) {
        work();
        return;
    }
    connect(this, &FrameOnDemand::built, receiver, std::move(work), Qt::SingleShotConnection);
}

// Controls made after their frame is on screen would stay hidden, so they are
// made before it shows.
void FrameOnDemand::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QFrame::setVisible(visible);
}
