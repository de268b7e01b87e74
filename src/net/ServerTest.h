#pragma once

#include <QString>

// True when "http://" + host + "/api/sys/vtest.asp" answers exactly "ok".
bool serverTest(const QString &host);
