#pragma once

#include <QString>

class ServiceApi;

// The service's SMS check on "/api/user/smscheck.asp": it sends a code to the
// phone bound to the account and, given the code back, counts the account as
// verified for a while. The operation that asked for the check is then
// repeated by the agent. Every call waits for its reply (HttpGet / HttpPost).
class SmsVerification
{
public:
    struct Result
    {
        bool ok = false;
        QString mobile;  // success of requestCode: the bound phone as the agent may see it
        QString message; // failure: the reply's "<msg>", "" when no reply came
    };

    explicit SmsVerification(const ServiceApi &api);

    // Sends a code: GET "?userid=…&token=…".
    Result requestCode() const;
    // Sends a code with the form POST "UserId=…&token=…".
    Result requestCodeByPost() const;
    // Checks a code: GET "?userid=…&token=…&vcode=…".
    Result checkCode(const QString &code) const;
    // Checks a code with the form POST "UserId=…&token=…&sendtype=1&vcode=…".
    Result checkCodeByPost(const QString &code) const;

    // A code as the service issues it: exactly six digits.
    static bool isCode(const QString &text);

private:
    QString url() const;
    QString post(const QString &body) const;

    const ServiceApi &m_api;
};
