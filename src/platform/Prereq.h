#pragma once

#include <QString>

// The runtime the client needs besides itself. Tests replace it.
class Prereq
{
public:
    virtual ~Prereq() = default;
    virtual bool present() const = 0;
};

// The client draws its badges, buttons and animated pictures through Qt's
// image-format plugins (SVG and GIF); without them it cannot show its windows
// as designed. The widgets and platform plugins are present if we run at all.
class RuntimePrereq final : public Prereq
{
public:
    bool present() const override;
};

// Where the agent downloads the missing runtime, on the portal host.
QString PrereqUrl(const QString &portalHost);
