#pragma once

#include <QObject>
#include <QString>

// Restyles every window of the client at once. Tests replace it.
class SkinEngine
{
public:
    virtual ~SkinEngine() = default;

    // Draws every window, open or opened later, with the skin in skinFile.
    // A file that cannot be read leaves the windows unskinned (false).
    virtual bool attach(const QString &skinFile) = 0;
    // Translucent windows on or off.
    virtual void setAero(bool on) = 0;
};

// Our skin engine: a skin file (".she") is a Qt style sheet in UTF-8 that is
// applied to the whole application; translucency is the windows' opacity.
class StyleSheetSkin final : public QObject, public SkinEngine
{
public:
    static constexpr double AeroOpacity = 0.94;

    bool attach(const QString &skinFile) override;
    void setAero(bool on) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_aero = false;
    bool m_filtering = false;
};
