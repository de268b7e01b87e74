#pragma once

// The system's default locale as a Windows locale identifier. The client is
// made for simplified Chinese (PRC), identifier 2052. Tests replace it.
class SystemLocale
{
public:
    static constexpr int SimplifiedChinese = 2052;

    virtual ~SystemLocale() = default;
    virtual int defaultLocaleId() const = 0;
};

// Windows: the system default locale identifier. Elsewhere: the locale of
// the environment, where Chinese as written in China counts as 2052 and any
// other locale as 0.
class HostLocale final : public SystemLocale
{
public:
    int defaultLocaleId() const override;
};
