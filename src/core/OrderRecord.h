#pragma once

#include <QString>

// One order as the service describes it: each field is the text between the
// tags of its name. The list replies carry the first eight fields; the
// details reply carries them all. Amounts are yuan as decimal text.
struct OrderRecord
{
    QString orderid;   // the client's 18-digit order number, the key of the order
    QString tranid;    // the service's own order number, empty until accepted
    QString account;   // the number or account recharged
    QString operators; // product text: carrier and region, game or QQ product
    QString parvalue;  // face value
    QString ostatus;   // "0" to "4"
    QString addtime;   // when the order was submitted
    QString faildesc;  // why it failed
    QString inprice;   // purchase price paid by the account
    QString seprice;   // sell price charged to the customer
    QString fstatus;   // fund status "0" to "3"
    QString rcvtime;   // when the service processed it
    QString source;    // "PC", "WEB", "OFFLINE", "API" ...
    QString remark;    // the agent's note
};
