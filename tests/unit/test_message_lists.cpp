// The notice window's two lists and the customer-service slots, read from the
// service's replies.

#include "core/ListTime.h"
#include "messages/NoticeLists.h"
#include "messages/ServiceAgents.h"

#include <QFile>
#include <QTest>

// A Qt Test class. Each private slot runs as one test, and every slot ending in _data fills the
// table of rows that its namesake is then run against, once per row.
class TestMessageLists : public QObject
{
    Q_OBJECT

private slots:
    void listTimes_data();
    void listTimes();
    void notices_data();
    void notices();
    void noticeWithMissingValues();
    void bulletins();
    void agents_data();
    void agents();
    void pictures_data();
    void pictures();
    void qqNumbers();
};

// Each row gives a raw sent time and both expected list forms. Single-digit parts are zero-padded,
// so 2024-3-5 4:07:09 becomes 03/05 04:07. Slashes are accepted and seconds dropped. A date alone
// gets 00:00. Text that is not a time is still passed through, with its dash turned into a slash
// in the month-day form only. Empty input stays empty.
void TestMessageLists::listTimes_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("monthDay");
    QTest::addColumn<QString>("dateMinutes");
    QTest::newRow("service form") << "2024-03-05 14:07:09" << "03/05 14:07" << "2024-03-05 14:07";
    QTest::newRow("short parts") << "2024-3-5 4:07:09" << "03/05 04:07" << "2024-03-05 04:07";
    QTest::newRow("slashes, no seconds") << "2024/12/31 23:59" << "12/31 23:59" << "2024-12-31 23:59";
    QTest::newRow("date only") << "2024-03-05" << "03/05 00:00" << "2024-03-05 00:00";
    QTest::newRow("not a time") << "明天-上午" << "明天/上午" << "明天-上午";
    QTest::newRow("empty") << "" << "" << "";
}

void TestMessageLists::listTimes()
{
    QFETCH(QString, sent);
    QFETCH(QString, monthDay);
    QFETCH(QString, dateMinutes);
    QCOMPARE(ListTime::monthDayTime(sent), monthDay);
    QCOMPARE(ListTime::dateMinutes(sent), dateMinutes);
}

namespace {
// Builds one <notice> record in the reply's tag layout. The pinned flag goes into istop as an
// integer and the sent time into addtime, so a test can assemble a reply by concatenation.
QString notice(int id, const QString &title, int pinned, const QString &added)
{
    return QStringLiteral("<notice><noticeid>%1</noticeid><title>%2</title><istop>%3</istop><addtime>%4</addtime>"
                          "</notice>")
        .arg(id)
        .arg(title)
        .arg(pinned)
        .arg(added);
}
} // namespace

// The ids column fixes the expected order. Pinned notices (istop 1) move to the top, and each
// group keeps its order from the reply. For example, 5, 3(pinned), 2, 1(pinned) gives 3, 1, 5, 2.
// A notice added on the fixed day 2024-03-05 is coloured as today even when pinned. One at
// 23:59:59 the day before gets no colour.
void TestMessageLists::notices_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("colours"); // "" none, else the colour's name

    // Colours are compared by QColor::name(), which gives text that a QStringList column can hold.
    const QString blue = NoticeLists::TodayColour.name();
    const QString red = NoticeLists::PinnedColour.name();
    // A status line starts every reply. The first row shows that a status with no records yields
    // no rows.
    const QString head = QStringLiteral("<status>0</status>");
    QTest::newRow("empty list") << head << QStringList{} << QStringList{};
    QTest::newRow("newest first as sent")
        << head + notice(5, "b", 0, "2024-03-04 09:00:00") + notice(4, "a", 0, "2024-03-01 09:00:00")
        << QStringList{"5", "4"} << QStringList{"", ""};
    QTest::newRow("pinned on top, each group as sent")
        << head + notice(5, "new", 0, "2024-03-04 09:00:00") + notice(3, "pin old", 1, "2024-02-01 09:00:00")
               + notice(2, "older", 0, "2024-01-04 09:00:00") + notice(1, "pin oldest", 1, "2024-01-01 09:00:00")
        << QStringList{"3", "1", "5", "2"} << QStringList{red, red, "", ""};
    QTest::newRow("today wins over pinned")
        << head + notice(7, "today pinned", 1, "2024-03-05 08:00:00") + notice(6, "today", 0, "2024-03-05 07:00:00")
        << QStringList{"7", "6"} << QStringList{blue, blue};
    QTest::newRow("yesterday late is not today")
        << head + notice(8, "late", 0, "2024-03-04 23:59:59") << QStringList{"8"} << QStringList{""};
}

// Today is passed as 2024-03-05 rather than read from the clock, so the today rows give the same
// result on any day. An invalid titleColour is recorded as an empty string to match the table.
void TestMessageLists::notices()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, colours);
    QStringList shownIds, shownColours;
    for (const NoticeRow &row : NoticeLists::noticeRows(reply, QDate(2024, 3, 5))) {
        shownIds << row.id;
        shownColours << (row.titleColour().isValid() ? row.titleColour().name() : QString());
    }
    QCOMPARE(shownIds, ids);
    QCOMPARE(shownColours, colours);
}

// The first record has only a title. The second has an id and a time but no title and no closing
// tag, yet both still become rows. Missing fields come out as empty strings, and an empty time
// never counts as today. The second time is shown as 03/05 10:03 and counts as today against
// 2024-03-05.
void TestMessageLists::noticeWithMissingValues()
{
    const QList<NoticeRow> rows = NoticeLists::noticeRows(
        QStringLiteral("<notice><title>只有标题</title></notice><notice><noticeid>9</noticeid>"
                       "<addtime>2024-03-05 10:03:00</addtime>"),
        QDate(2024, 3, 5));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].id, QString());
    QCOMPARE(rows[0].title, QStringLiteral("只有标题"));
    QCOMPARE(rows[0].time, QString());
    QVERIFY(!rows[0].today);
    QCOMPARE(rows[1].id, QStringLiteral("9"));
    QCOMPARE(rows[1].time, QStringLiteral("03/05 10:03"));
    QVERIFY(rows[1].today);
}

// Rows come from <ma> records and keep the amount as text. The recovery time is cut to minutes, so
// 18:30:00 becomes 18:30. A record without recovertime or mlevel still yields a row, with those
// fields left empty.
void TestMessageLists::bulletins()
{
    const QList<BulletinRow> rows = NoticeLists::bulletinRows(
        QStringLiteral("<status>0</status><ma><corp>联通</corp><amount>300</amount>"
                       "<recovertime>2024-03-06 18:30:00</recovertime><mlevel>运营商系统升级</mlevel></ma>"
                       "<ma><corp>征途点卡</corp><amount>50</amount></ma>"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].corp, QStringLiteral("联通"));
    QCOMPARE(rows[0].amount, QStringLiteral("300"));
    QCOMPARE(rows[0].recoverTime, QStringLiteral("2024-03-06 18:30"));
    QCOMPARE(rows[0].reason, QStringLiteral("运营商系统升级"));
    QCOMPARE(rows[1].corp, QStringLiteral("征途点卡"));
    QCOMPARE(rows[1].recoverTime, QString());
    QCOMPARE(rows[1].reason, QString());
}

namespace {
// Builds one <kf> record. The two-argument arg() fills %1 and %2 in a single pass, so a name
// containing a % marker is not filled again by the contact. Online and kind then fill %3 and %4.
QString agent(const QString &name, const QString &contact, int online, int kind)
{
    return QStringLiteral("<kf><kfname>%1</kfname><kfvalue>%2</kfvalue><kfonline>%3</kfonline><kftype>%4</kftype></kf>")
        .arg(name, contact)
        .arg(online)
        .arg(kind);
}
} // namespace

// Nine agents fill only the first eight slots, and the ninth is dropped. The kind is kept as sent,
// even the unknown 3. Only an online value of 1 counts as online, so 7 reads as offline.
void TestMessageLists::agents_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<bool>>("online");

    QTest::newRow("none") << "<status>0</status>" << QStringList{} << QList<int>{} << QList<bool>{};
    QTest::newRow("three") << agent("a", "ww-a", 1, 1) + agent("b", "ww-b", 0, 1) + agent("q", "1002", 1, 2)
                           << QStringList{"a", "b", "q"} << QList<int>{1, 1, 2} << QList<bool>{true, false, true};
    QString nine;
    for (int i = 0; i < 9; ++i)
        nine += agent(QString::number(i), "x", 0, 1);
    QTest::newRow("nine fill eight slots")
        << nine << QStringList{"0", "1", "2", "3", "4", "5", "6", "7"} << QList<int>(8, 1) << QList<bool>(8, false);
    QTest::newRow("unknown kind and state")
        << agent("z", "x", 7, 3) << QStringList{"z"} << QList<int>{3} << QList<bool>{false};
}

// Each parsed agent is split into three parallel lists in parse order, so one case is compared
// with three QCOMPAREs.
void TestMessageLists::agents()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<bool>, online);
    QStringList shownNames;
    QList<int> shownKinds;
    QList<bool> shownOnline;
    for (const ServiceAgent &each : ServiceAgents::parse(reply)) {
        shownNames << each.name;
        shownKinds << each.kind;
        shownOnline << each.online;
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownKinds, kinds);
    QCOMPARE(shownOnline, online);
}

// Arguments are agent kind, slot index 0 to 7 and look. A kind-2 agent keeps its kind-2 picture
// even in slot 1. An empty slot (kind 0) takes its picture from the slot instead: slot 5 gets the
// kind-1 offline picture and slot 6 the kind-2 one.
void TestMessageLists::pictures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("picture");
    // Looks travel through the table as int and are cast back to ServiceAgents::Look in
    // pictures().
    const int online = int(ServiceAgents::Look::Online), offline = int(ServiceAgents::Look::Offline),
              hover = int(ServiceAgents::Look::Hover);
    QTest::newRow("wangwang online") << 1 << 0 << online << ":/pictures/kf-wangwang-online.svg";
    QTest::newRow("wangwang offline") << 1 << 5 << offline << ":/pictures/kf-wangwang-offline.svg";
    QTest::newRow("wangwang hover") << 1 << 2 << hover << ":/pictures/kf-wangwang-hover.svg";
    QTest::newRow("qq online") << 2 << 6 << online << ":/pictures/kf-qq-online.svg";
    QTest::newRow("qq offline") << 2 << 7 << offline << ":/pictures/kf-qq-offline.svg";
    QTest::newRow("qq hover") << 2 << 6 << hover << ":/pictures/kf-qq-hover.svg";
    QTest::newRow("qq agent in a wangwang slot keeps qq") << 2 << 1 << online << ":/pictures/kf-qq-online.svg";
    QTest::newRow("empty slot of the first rows") << 0 << 5 << offline << ":/pictures/kf-wangwang-offline.svg";
    QTest::newRow("empty slot of the last row") << 0 << 6 << offline << ":/pictures/kf-qq-offline.svg";
}

// Besides the returned path, the test checks that the ":/" resource exists. A picture renamed or
// left out of the built resources fails here, not at run time.
void TestMessageLists::pictures()
{
    QFETCH(int, kind);
    QFETCH(int, slot);
    QFETCH(int, look);
    QFETCH(QString, picture);
    QCOMPARE(ServiceAgents::picture(kind, slot, ServiceAgents::Look(look)), picture);
    QVERIFY(QFile::exists(picture));
}

// 1003 maps to the same text as an empty value, so a value without its own entry gets that shared
// result. A leading blank is not trimmed, so " 1002" does not get the 1002 result.
void TestMessageLists::qqNumbers()
{
    const QString first = ServiceAgents::qqNumber(QStringLiteral("1002"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(ServiceAgents::qqNumber(QStringLiteral("1003")), ServiceAgents::qqNumber(QString()));
    QVERIFY(ServiceAgents::qqNumber(QStringLiteral("1003")) != first);
    QVERIFY(ServiceAgents::qqNumber(QStringLiteral(" 1002")) != first);
}

// Runs with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestMessageLists)
#include "test_message_lists.moc"
