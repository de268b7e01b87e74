#pragma once

#include <QString>

// Client order numbers: 18 digits, the key of an order in the request, the
// order list and the reply. Both read the time through Clock, so tests fix them.

// A single order: "yyyyMMddhhmmss", the last three digits of the millisecond
// count, then one random digit.
QString MakeOrderId();

// A line of a batch, given its index from 0 to 99: "yyyyMMddhhmmss", the last
// two digits of the millisecond count, then the index with two digits.
QString MakeBatchOrderId(int index);
