// What the upgrade window offers and how it counts a step's price.

#include "upgrade/UpgradeOffer.h"

#include <QTest>

class TestUpgradeOffer : public QObject
{
    Q_OBJECT

private slots:
    // The level arrives as text, and each edition is offered a path to every higher edition,
    // highest first: level 0 gets targets 4, 3, 2 and 1, and level 3 gets only 4.
    void pathsByEdition_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("targets");
        QTest::newRow("Tavo") << "0" << QStringList{"Tavo版->Quill版", "Tavo版->Cadra版", "Tavo版->Zorin版", "Tavo版->Pelin版"}
                              << QList<int>{4, 3, 2, 1};
        QTest::newRow("Pelin") << "1" << QStringList{"Pelin版->Quill版", "Pelin版->Cadra版", "Pelin版->Zorin版"}
                               << QList<int>{4, 3, 2};
        QTest::newRow("Zorin") << "2" << QStringList{"Zorin版->Quill版", "Zorin版->Cadra版"} << QList<int>{4, 3};
        QTest::newRow("Cadra") << "3" << QStringList{"Cadra版->Quill版"} << QList<int>{4};
        // Level 4 and any level outside 0 to 3, including negative or empty text, get no paths.
        QTest::newRow("Quill") << "4" << QStringList{} << QList<int>{};
        QTest::newRow("Vexel") << "5" << QStringList{} << QList<int>{};
        QTest::newRow("unknown") << "9" << QStringList{} << QList<int>{};
        QTest::newRow("negative") << "-1" << QStringList{} << QList<int>{};
        QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
    }
    void pathsByEdition()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, targets);
        QStringList gotCaptions;
        QList<int> gotTargets;
        // Captions and targets are collected in the order pathsFrom returns them, so that order is
        // part of the expected result.
        for (const UpgradeOffer::Path &path : UpgradeOffer::pathsFrom(level)) {
            gotCaptions << path.caption;
            gotTargets << path.target;
        }
        QCOMPARE(gotCaptions, captions);
        QCOMPARE(gotTargets, targets);
    }

    void prices_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("withCoupon");
        // Prices are turned into whole fen before subtracting, so 2000.00 minus 1000.00 is 100000
        // fen, printed as 1000; the coupon price is 70 percent, giving 700.
        QTest::newRow("whole yuan") << "2000.00" << "1000.00" << "1000" << "700";
        // plainYuan drops trailing zeros and the bare point, so 89950 fen prints as 899.5.
        QTest::newRow("no trailing zero") << "999.00" << "99.50" << "899.5" << "629.65";
        QTest::newRow("fen exact, no float noise") << "0.30" << "0.10" << "0.2" << "0.14";
        // 10001 fen times 0.7 is 7000.7, and cutting it to 7000 fen prints as 70.
        QTest::newRow("coupon cut to the fen") << "100.01" << "0" << "100.01" << "70";
        // A lower target gives a negative difference, and the coupon keeps the sign.
        QTest::newRow("lower target") << "99" << "199" << "-100" << "-70";
    }
    void prices()
    {
        QFETCH(QString, target);
        QFETCH(QString, current);
        QFETCH(QString, difference);
        QFETCH(QString, withCoupon);
        // toFen is dereferenced without a check because every row holds a readable price.
        const qint64 fen = *UpgradeOffer::toFen(target) - *UpgradeOffer::toFen(current);
        QCOMPARE(UpgradeOffer::plainYuan(fen), difference);
        QCOMPARE(UpgradeOffer::plainYuan(UpgradeOffer::couponFen(fen)), withCoupon);
    }

    void priceThatIsNotANumber()
    {
        // Empty text, non-numeric text and infinity all give an empty optional.
        QVERIFY(!UpgradeOffer::toFen(QString()));
        QVERIFY(!UpgradeOffer::toFen(QStringLiteral("免费")));
        QVERIFY(!UpgradeOffer::toFen(QStringLiteral("inf")));
    }

    void couponsLoseBlanksAndLineBreaks()
    {
        // Every blank and line break is removed, including those inside the code, while the letter
        // case is kept.
        QCOMPARE(UpgradeOffer::cleanCoupon(QStringLiteral(" TOVALU 2024\r\nSPRING ")), QStringLiteral("TOVALU2024SPRING"));
    }
};

QTEST_GUILESS_MAIN(TestUpgradeOffer)
#include "test_upgrade_offer.moc"
