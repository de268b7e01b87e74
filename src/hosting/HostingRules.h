#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// What the hosting window reads from the service and sends to it.
namespace HostingRules {

constexpr int KeywordMinLength = 2;
constexpr int KeywordMaxLength = 10;
constexpr int Options = 5;
// The option keys, as reply tags and query keys, in the order of Check1 ... Check5.
inline const std::array<const char *, Options> OptionKeys = {"norepeat", "noloss", "onlysix", "autoclose", "autorate"};

// Line breaks and blanks vanish from the keyword as they are typed.
QString withoutBlanks(const QString &keyword);
// 2 to 10 characters, none of , . | / ! ( ) - _
bool keywordValid(const QString &keyword);

struct Shop
{
    QString name;   // the shop's Taobao account
    QString openId; // its identifier at the service
};

struct State
{
    QList<Shop> shops;
    QString keyword;
    bool hosting = false;
    QString hostedShop;
    QString lastTime;
    std::array<bool, Options> options{};
};

// The hosting state and bound shops of a third.asp reply.
State parseState(const QString &reply);

struct Record
{
    QString tradeId, buyer, payTime, dealTime, status, description;
};

// "提单成功", "提单失败" or "无需抓单" for an "<orderflag>".
QString recordStatus(const QString &flag);
// The records of an offlist.asp reply, already URL-decoded; times as "mm/dd hh:nn".
QList<Record> parseRecords(const QString &decodedReply);

// The records query of today and the six days before it, at most 100 records.
QString recordsQuery(const QDate &today);

struct Switch
{
    bool start = true;
    QString shop;            // the shop's identifier; stopping sends "1"
    QString keyword;
    std::array<bool, Options> options{};
    QString passwordDigest;  // the short MD5 form of the transaction password
};

// The parameters of runoff.asp after the session's "?userid=…&token=…".
QString switchQuery(const Switch &request);

} // namespace HostingRules
