#pragma once

// A part that one window plays for the others (the windows it opens, the
// order list, the balance, the recharge frames, the update check): callers
// reach it through the context without knowing who plays it. The owner
// provides itself while it exists; until then, and after it is gone, a
// stand-in answers: it does nothing, and refuses what needs the provider
// (never answering as if all were well), so every call is safe.
template <class Interface>
class Role
{
public:
    Interface *operator->() const { return m_provider ? m_provider : &nobody(); }
    Interface &operator*() const { return *operator->(); }
    bool provided() const { return m_provider != nullptr; }

    void provide(Interface &provider) { m_provider = &provider; }
    // Only the provider in place withdraws: a later one keeps the role.
    void withdraw(Interface &provider)
    {
        if (m_provider == &provider)
            m_provider = nullptr;
    }

private:
    static Interface &nobody()
    {
        static typename Interface::Nobody stand_in;
        return stand_in;
    }

    Interface *m_provider = nullptr;
};
