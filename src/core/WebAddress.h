#pragma once

#include <QString>

// An absolute http or https address with a host: the only addresses from the
// service that the client opens or reads. Any other (file:, qrc:, a program,
// another protocol's handler) would reach the agent's own files or programs.
bool isWebAddress(const QString &url);
