#pragma once

#include <QString>

// The MD5 short form used by the recharge service for password hashes and the
// machine identifier: characters 9 to 24 of the lower-case hexadecimal MD5
// digest of the text's GBK bytes (the middle two state words), e.g. "abc"
// gives "3cd24fb0d6963f7d".
QString Md5ShortForm(const QString &text);
