// Every window of the client, filled as in use, read through its accessible
// tree as a screen reader reads it: every text a sighted agent reads in the
// window can be read there too, on the control that shows it (a value label
// keeps its value; its caption may be added, never put in its place).

#include "EveryWindow.h"

#include "settings/FormConfig.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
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
#include <QToolButton>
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

// The fields the agent types into or chooses in: line edits (not the one
// inside a combo or spin box, which the box itself stands for), text boxes,
// combo and spin boxes.
bool isField(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QWidget *parent = edit->parentWidget();
        return !qobject_cast<QComboBox *>(parent) && !qobject_cast<QAbstractSpinBox *>(parent);
    }
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return !rich->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget);
}

// "ObjectName (Class) is named "..."" for every field whose name is missing or
// is only the title of the group it sits in.
QStringList unnamedFields(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !isField(widget))
            continue;
        const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        QStringList groupTitles;
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto *group = qobject_cast<QGroupBox *>(up))
                groupTitles << group->title();
        }
        if (name.trimmed().isEmpty() || groupTitles.contains(name))
            faults << QStringLiteral("%1 (%2) is named \"%3\"")
                          .arg(widget->objectName(), widget->metaObject()->className(), name);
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
    void everyFieldIsNamed_data();
    void everyFieldIsNamed();
    void valuesReadWithTheirCaptions_data();
    void valuesReadWithTheirCaptions();
    void soundFileDialogReadsAsShown();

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

void TestAccessibleWindows::everyFieldIsNamed_data()
{
    everyShownTextIsReadable_data();
}

// Every field is named by its own caption or tool tip, never left to the title
// of the group around it ("打印设置", "安全设置") or to its description.
void TestAccessibleWindows::everyFieldIsNamed()
{
    QFETCH(QString, window);
    EveryWindow windows(*m_service);
    QWidget *opened = windows.open(window);
    QVERIFY(opened && opened->isVisible());
    const QStringList faults = unnamedFields(opened);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibleWindows::valuesReadWithTheirCaptions_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::newRow("upgrade: price") << "FormLevelUp" << "LevelPrice" << "原价";
    QTest::newRow("upgrade: price after discount") << "FormLevelUp" << "LevelActPrice" << "折后价";
    QTest::newRow("upgrade: coupon level") << "FormLevelUp" << "ActType" << "折扣券级别";
    QTest::newRow("upgrade: coupon state") << "FormLevelUp" << "ActStatus" << "折扣券状态";
    QTest::newRow("security: machine binding") << "FormConfig 安全设置" << "HardStatus" << "绑定硬件地址";
    QTest::newRow("security: key binding") << "FormConfig 安全设置" << "VDStatus" << "绑定Vardo";
    QTest::newRow("security: hardware address") << "FormConfig 安全设置" << "MacAddress" << "当前硬件地址";
    QTest::newRow("security: key id") << "FormConfig 安全设置" << "VardoID" << "当前Vardo序号";
    QTest::newRow("account: edition") << "FormMain 话费充值" << "UserLevel" << "等级";
    QTest::newRow("account: balance") << "FormMain 话费充值" << "UserBalance" << "余额";
}

// A value is read as itself, its caption beside it: "2000, 原价", never a bare "2000".
void TestAccessibleWindows::valuesReadWithTheirCaptions()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    EveryWindow windows(*m_service);
    QWidget *opened = windows.open(window);
    QVERIFY(opened);
    auto *label = opened->findChild<QLabel *>(control);
    QVERIFY2(label, qPrintable(control));
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(node->text(QAccessible::Name), label->text());
    QVERIFY2(node->text(QAccessible::Description).startsWith(caption),
             qPrintable(node->text(QAccessible::Description)));
}

// The settings' sound file chooser: its type column names a folder in
// Chinese, and each filter shows its patterns once.
void TestAccessibleWindows::soundFileDialogReadsAsShown()
{
    EveryWindow windows(*m_service);
    auto *dialog = static_cast<FormConfig *>(windows.open(QStringLiteral("FormConfig 基本设置")));
    QVERIFY(dialog);
    const QString folder = windows.client().folder.context.appFolder();
    QVERIFY(QDir(folder).mkpath(QStringLiteral("sounds")));

    QString folderType;
    QStringList filters;
    int ticks = 0;
    QTimer answer;
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        auto *model = chooser->findChild<QFileSystemModel *>();
        const QModelIndex sounds = model ? model->index(QDir(folder).filePath(QStringLiteral("sounds"))) : QModelIndex();
        // The folder's details are read in the background: asked again until they are there.
        if (folderType.isEmpty() && ++ticks < 100 && (!sounds.isValid() || sounds.siblingAtColumn(2).data().toString().isEmpty()))
            return;
        if (folderType.isEmpty()) {
            folderType = sounds.siblingAtColumn(2).data().toString();
            if (auto *types = chooser->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i)
                    filters << types->itemText(i);
            }
        }
        chooser->reject();
    });
    answer.start();
    dialog->Folder->click();
    answer.stop();

    QCOMPARE(folderType, QStringLiteral("文件夹"));
    QCOMPARE(filters, (QStringList{QStringLiteral("所有音频文件 (*.wav *.mp3 *.wma)"), QStringLiteral("All Files (*)")}));
}

QTEST_MAIN(TestAccessibleWindows)
#include "test_accessible_windows.moc"
