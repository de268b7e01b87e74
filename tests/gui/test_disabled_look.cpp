// Under every skin a disabled control looks disabled: its text turns grey
// (menu entries, links, captions, buttons, check boxes) and a ticked box keeps
// a tick that can be seen. Each control is drawn enabled and disabled and the
// colours of the drawn pixels are compared.

#include "app/SkinFolder.h"
#include "platform/SkinEngine.h"
#include "ui/AppFont.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>

namespace {
using Render = std::function<QImage(bool enabled)>;

// The farthest apart of two colours, channel by channel.
int distance(const QColor &a, const QColor &b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

int saturation(const QColor &c)
{
    return qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()));
}

// The colour of the text drawn in area: of all its pixels, the one farthest
// from the area's most frequent colour (its background).
QColor ink(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QColor farthest = QColor(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (distance(QColor(it.key()), QColor(background)) > distance(farthest, QColor(background)))
            farthest = QColor(it.key());
    }
    return farthest;
}

// A control in a dialog of the skin, drawn once it is shown.
QImage drawn(QWidget *control)
{
    control->window()->show();
    if (!QTest::qWaitForWindowExposed(control->window()))
        return {};
    return control->grab().toImage();
}

// The check box's text lies right of its box.
QRect rightOfTheBox(const QImage &image)
{
    return image.rect().adjusted(24, 0, 0, 0);
}
} // namespace

class TestDisabledLook : public QObject
{
    Q_OBJECT

private:
    QDialog *m_host = nullptr;

    // Draws one kind of control, enabled or disabled; area: where its text is.
    QImage render(const QString &kind, bool enabled, QRect &area)
    {
        delete m_host;
        m_host = new QDialog;
        m_host->resize(400, 120);
        if (kind == QLatin1String("menu entry")) {
            // A menu of the order list: a failed order can be neither complained about nor printed.
            auto *menu = new QMenu(m_host);
            menu->addAction(QStringLiteral("订单详情"));
            QAction *entry = menu->addAction(QStringLiteral("订单投诉"));
            entry->setEnabled(enabled);
            menu->popup(m_host->mapToGlobal(QPoint(10, 10)));
            if (!QTest::qWaitForWindowExposed(menu))
                return {};
            area = menu->actionGeometry(entry);
            return menu->grab().toImage();
        }
        QWidget *control = nullptr;
        if (kind == QLatin1String("link")) {
            // The confirmation's number information, blue and underlined while it can be clicked.
            ClickableLabel *link = Controls::link(m_host, QStringLiteral("MbInfo"), QStringLiteral("号码信息"),
                                                  {150, 150, 3000, 450});
            Controls::setTextLook(link, QColor(0, 0, 255), 9, true);
            control = link;
        } else if (kind == QLatin1String("caption")) {
            control = Controls::label(m_host, QStringLiteral("Caption"), QStringLiteral("当前硬件地址:"),
                                      {150, 150, 3000, 450});
        } else if (kind == QLatin1String("button")) {
            auto *button = new QPushButton(QStringLiteral("追加/更换店铺"), m_host);
            Controls::place(button, QStringLiteral("Command1"), {150, 150, 3000, 450});
            control = button;
        } else if (kind == QLatin1String("check box")) {
            auto *box = new QCheckBox(QStringLiteral("绑定Vardo"), m_host);
            Controls::place(box, QStringLiteral("BindVd"), {150, 150, 3000, 450});
            box->setChecked(true);
            control = box;
        }
        control->setEnabled(enabled);
        const QImage image = drawn(control);
        area = kind == QLatin1String("check box") ? rightOfTheBox(image) : image.rect();
        return image;
    }

private slots:
    void initTestCase() { applyApplicationFont(); }
    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        StyleSheetSkin().attach(QString());
    }

    void disabledTextIsGrey_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("kind");
        for (int skin = SkinFolder::FirstSkin; skin <= SkinFolder::LastSkin; ++skin) {
            for (const char *kind : {"menu entry", "link", "caption", "button", "check box"})
                QTest::addRow("%d %s", skin, kind) << skin << QString::fromLatin1(kind);
        }
    }
    void disabledTextIsGrey()
    {
        QFETCH(int, skin);
        QFETCH(QString, kind);
        StyleSheetSkin skinEngine;
        QVERIFY(skinEngine.attach(QStringLiteral(":/skins/%1.she").arg(skin)));

        QRect area;
        const QImage enabledImage = render(kind, true, area);
        QVERIFY(!enabledImage.isNull());
        const QColor enabled = ink(enabledImage, area);
        const QImage disabledImage = render(kind, false, area);
        QVERIFY(!disabledImage.isNull());
        const QColor disabled = ink(disabledImage, area);

        const QString seen = QStringLiteral("enabled %1, disabled %2").arg(enabled.name(), disabled.name());
        QVERIFY2(saturation(disabled) <= 24, qPrintable(seen));
        QVERIFY2(distance(enabled, disabled) >= 48, qPrintable(seen));
    }

    // "绑定Vardo" stays ticked while an SMS code is pending: disabled, its tick
    // must still stand out from its box.
    void disabledTickStaysVisible_data()
    {
        QTest::addColumn<int>("skin");
        for (int skin = SkinFolder::FirstSkin; skin <= SkinFolder::LastSkin; ++skin)
            QTest::addRow("%d", skin) << skin;
    }
    void disabledTickStaysVisible()
    {
        QFETCH(int, skin);
        StyleSheetSkin skinEngine;
        QVERIFY(skinEngine.attach(QStringLiteral(":/skins/%1.she").arg(skin)));
        QDialog host;
        QCheckBox box(QStringLiteral("绑定Vardo"), &host);
        box.setGeometry(10, 10, 200, 30);
        box.setChecked(true);
        box.setEnabled(false);
        const QImage image = drawn(&box);
        QVERIFY(!image.isNull());

        // Inside the box's frame: the tick against the box's own colour.
        QStyleOptionButton option;
        option.initFrom(&box);
        option.state |= QStyle::State_On;
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const QRect inside = indicator.adjusted(2, 2, -2, -2);
        QVERIFY(inside.isValid());
        const QColor tick = ink(image, inside);
        const QColor boxColour(image.pixel(inside.topLeft()));
        QVERIFY2(distance(tick, boxColour) >= 80, qPrintable(tick.name() + QLatin1Char(' ') + boxColour.name()));
    }
};

QTEST_MAIN(TestDisabledLook)
#include "test_disabled_look.moc"
