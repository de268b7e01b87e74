// Every window of the client, filled as in use, read through its accessible
// tree as a screen reader reads it: every text a sighted agent reads in the
// window can be read there too, on the control that shows it (a value label
// keeps its value; its caption may be added, never put in its place).

#include "EveryWindow.h"

#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

namespace {

// Texts compared as a listener hears them: blanks, line breaks and the
// mnemonic marker do not count.
QString spoken(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QString plain(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The texts a sighted agent reads on one control.
QStringList shownTexts(QWidget *widget)
{
    QStringList texts;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        texts << plain(label);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        texts << button->text();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        if (edit->echoMode() == QLineEdit::Normal)
            texts << edit->text();
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(widget)) {
        texts << box->toPlainText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        texts << rich->toPlainText();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        texts << combo->currentText();
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        texts << group->title();
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
        for (int i = 0; i < header->count(); ++i) {
            if (!header->isSectionHidden(i))
                texts << header->model()->headerData(i, header->orientation()).toString();
        }
    } else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
        // The cells in view; the cells scrolled away are read as the agent scrolls.
        const QAbstractItemModel &model = *view->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                if (view->viewport()->rect().intersects(view->visualRect(index)))
                    texts << index.data().toString();
            }
        }
    }
    texts.removeIf([](const QString &text) { return spoken(text).isEmpty(); });
    return texts;
}

// What a screen reader can read of each control: its node's name,
// description, value and text, and those of the nodes below it.
class AccessibleReading
{
public:
    explicit AccessibleReading(QWidget *window) { read(QAccessible::queryAccessibleInterface(window), 0); }

    bool reaches(QWidget *widget) const { return m_readable.contains(widget); }
    QStringList readable(QWidget *widget) const { return m_readable.value(widget); }

private:
    QStringList read(QAccessibleInterface *node, int depth)
    {
        if (!node || depth > 30)
            return {};
        QStringList texts{node->text(QAccessible::Name), node->text(QAccessible::Description),
                          node->text(QAccessible::Value)};
        if (QAccessibleTextInterface *text = node->textInterface())
            texts << text->text(0, text->characterCount());
        for (int i = 0; i < node->childCount(); ++i)
            texts << read(node->child(i), depth + 1);
        if (QObject *object = node->object(); object && object->isWidgetType())
            m_readable[static_cast<QWidget *>(object)] << texts;
        return texts;
    }

    QHash<QWidget *, QStringList> m_readable;
};

// "ObjectName (Class) shows "text" ..." for every shown text the tree does not carry.
QStringList unreadTexts(QWidget *window)
{
    const AccessibleReading reading(window);
    QStringList faults;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        QStringList shown = shownTexts(widget);
        if (widget == window)
            shown << window->windowTitle();
        const QString where = QStringLiteral("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
        // A list's column captions are read as the list's header cells.
        QWidget *reader = qobject_cast<QHeaderView *>(widget) ? widget->parentWidget() : widget;
        if (!shown.isEmpty() && !reading.reaches(reader)) {
            faults << where + QStringLiteral(" is not in the accessible tree");
            continue;
        }
        const QString heard = spoken(reading.readable(reader).join(QLatin1Char('\n')));
        const QString readAs = reading.readable(reader).join(QLatin1String(" | ")).simplified();
        for (const QString &text : shown) {
            if (!heard.contains(spoken(text)))
                faults << QStringLiteral("%1 shows \"%2\" but reads \"%3\"").arg(where, text, readAs.left(120));
        }
    }
    return faults;
}

} // namespace

class TestAccessibleWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShownTextIsReadable_data();
    void everyShownTextIsReadable();
    void valueLabelFollowsItsValue();

private:
    std::unique_ptr<ServiceProcess> m_service;
};

void TestAccessibleWindows::initTestCase()
{
    MessageBox::setScripted(true);
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestAccessibleWindows::cleanupTestCase()
{
    stopService(m_service);
}

void TestAccessibleWindows::everyShownTextIsReadable_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : EveryWindow::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestAccessibleWindows::everyShownTextIsReadable()
{
    QFETCH(QString, window);
    EveryWindow windows(*m_service);
    QWidget *opened = windows.open(window);
    QVERIFY(opened && opened->isVisible());
    const QStringList faults = unreadTexts(opened);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A value that changes while the window is open is read as it is now, with
// its caption beside it: the batch's count as numbers are typed in.
void TestAccessibleWindows::valueLabelFollowsItsValue()
{
    EveryWindow windows(*m_service);
    QWidget *main = windows.open(QStringLiteral("FormMain 批量充值"));
    auto *box = main->findChild<QPlainTextEdit *>(QStringLiteral("PlMobile"));
    auto *count = main->findChild<QLabel *>(QStringLiteral("CountNum"));
    QVERIFY(box && count);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(count);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("0"));
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("13912345678"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("13012345670"));
    QCOMPARE(count->text(), QStringLiteral("2"));
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("2"));
    QCOMPARE(node->text(QAccessible::Description), QStringLiteral("笔数"));
}

QTEST_MAIN(TestAccessibleWindows)
#include "test_accessible_windows.moc"
