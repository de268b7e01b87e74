#pragma once

#include <QFrame>

#include <functional>

// A recharge frame hidden at start builds its controls the first time they
// are needed: when it is shown, or when code reaches it through BuiltOnUse.
// Until then it is an empty frame at its place, so starting the client does
// not build the forms of the kinds of recharge the agent has not opened yet.
class FrameOnDemand : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    bool isBuilt() const { return m_built; }
    void ensureBuilt();
    // Runs work on the controls once they exist: at once when they already do.
    void whenBuilt(QObject *receiver, std::function<void()> work);

    void setVisible(bool visible) override;

signals:
    void built();

protected:
    virtual void buildControls() = 0;

private:
    bool m_built = false;
};

// A recharge frame as its owner hands it out: reaching into it (->, *)
// builds its controls first, so callers never see a frame without them.
template<typename Frame>
class BuiltOnUse
{
public:
    BuiltOnUse &operator=(Frame *frame)
    {
        m_frame = frame;
        return *this;
    }

    Frame *operator->() const { return built(); }
    Frame &operator*() const { return *built(); }

    Frame *built() const
    {
        m_frame->ensureBuilt();
        return m_frame;
    }
    // The frame itself, perhaps still without its controls.
    Frame *frame() const { return m_frame; }
    bool isBuilt() const { return m_frame->isBuilt(); }
    // Runs work on the frame once its controls exist: at once when they already do.
    template<typename Work>
    void whenBuilt(QObject *receiver, Work work) const
    {
        m_frame->whenBuilt(receiver, [frame = m_frame, work] { work(frame); });
    }

private:
    Frame *m_frame = nullptr;
};
