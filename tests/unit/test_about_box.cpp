// The About box, built with the notification icon at start-up, draws its
// banner picture when it is shown.

#include "../gui/GuiFixture.h"

#include "app/FormTray.h"

#include <QLabel>
#include <QTest>

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void bannerDrawnWhenShown();
};

void TestAboutBox::bannerDrawnWhenShown()
{
    ClientFolder folder;
    QWidget mainWindow;
    FormTray about(folder.context, &mainWindow);
    const auto *banner = about.findChild<QLabel *>(QStringLiteral("Banner"));
    QVERIFY(banner);

    about.show();
    QVERIFY(!banner->pixmap().isNull());
    QCOMPARE(banner->pixmap().deviceIndependentSize().toSize(), banner->size());
}

QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
