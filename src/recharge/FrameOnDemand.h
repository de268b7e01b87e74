#pragma once

#include <QFrame>

#include <functional>

// A recharge frame hidden at start builds its controls the first time they
// are needed: when it is shown, or when code asks for it through BuiltOnUse::build().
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

// A recharge frame as its owner hands it out. Reaching its controls says at
// the call whether that builds them: build() does (and with them the
// catalogue requests a frame makes as it is built), ifBuilt() only looks.
template<typename Frame>
class BuiltOnUse
{
public:
    BuiltOnUse &operator=(Frame *frame)
    {
        m_frame = frame;
        return *this;
    }

    // The frame with its controls, built now if they were not yet.
    Frame *build() const
    {
        m_frame->ensureBuilt();
        return m_frame;
    }
    // The frame with its controls, or null while they are not built.
    Frame *ifBuilt() const { return m_frame->isBuilt() ? m_frame : nullptr; }
    // The frame itself, for its place and its own signals; its controls may not exist yet.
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
