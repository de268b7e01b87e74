/*
 * Installs Qt's own translations, then checks that widgets Qt builds by itself show Chinese texts:
 * a line edit's context menu, a non-native file dialog and a standard button box. Helpers gather
 * the visible texts of actions, buttons or labels, strip shortcut markers, and flag any run of
 * three Latin letters. Each failure message lists the texts joined by '|'. A last test checks
 * which folders the catalogue is looked for in.
 */
#include "ui/QtTranslation.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {
// A text as read, without its shortcut key: "撤消(&U)" is "撤消".
QString withoutShortcut(QString text)
{
    // Removes a "(&U)" style marker, any remaining '&', and a tab with everything after it, so
    // "撤消(&U)\tCtrl+Z" becomes "撤消".
    static const QRegularExpression shortcut(QStringLiteral("\\(&.\\)|&|\\t.*$"));
    return text.remove(shortcut);
}

QStringList shownTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            texts << withoutShortcut(action->text());
    }
    return texts;
}

QStringList buttonTexts(const QWidget *parent)
{
    QStringList texts;
    for (const QPushButton *button : parent->findChildren<QPushButton *>())
        texts << withoutShortcut(button->text());
    return texts;
}

bool anyLatinWord(const QStringList &texts)
{
    // It needs three letters in a row, so a two-letter run passes.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const QString &text : texts) {
        if (word.match(text).hasMatch())
            return true;
    }
    return false;
}
} // namespace

// Qt's own dialogs, menus and buttons speak Chinese like the rest of the client.
class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    // This must succeed first, because every test reads the texts of widgets built after it.
    void initTestCase() { QVERIFY(QtTranslation::install()); }

    void textBoxMenu()
    {
        QLineEdit box(QStringLiteral("13912345678"));
        // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr
        // deletes it.
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        const QStringList texts = shownTexts(menu->actions());
        QVERIFY2(!anyLatinWord(texts), qPrintable(texts.join(u'|')));
        for (const char *expected : {"撤消", "粘贴", "全选"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(texts.join(u'|')));
    }

    void fileDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("选择一个号码文件导入"));
        // A non-native dialog is made of Qt widgets, so findChildren can reach its buttons and
        // labels.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const QStringList buttons = buttonTexts(&dialog);
        QVERIFY2(buttons.contains(QStringLiteral("打开")) && buttons.contains(QStringLiteral("取消")),
                 qPrintable(buttons.join(u'|')));
        QStringList labels;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            labels << withoutShortcut(label->text());
        QVERIFY2(!anyLatinWord(labels), qPrintable(labels.join(u'|')));
        QVERIFY2(labels.join(u'|').contains(QStringLiteral("文件名")), qPrintable(labels.join(u'|')));
    }

    void standardButtons()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
        const QStringList buttons = buttonTexts(&box);
        QVERIFY2(!anyLatinWord(buttons), qPrintable(buttons.join(u'|')));
        QVERIFY2(buttons.contains(QStringLiteral("确定")) && buttons.contains(QStringLiteral("取消")),
                 qPrintable(buttons.join(u'|')));
    }

    // A Windows installation keeps the catalogue beside the executable.
    void looksBesideTheExecutable()
    {
        const QString executableFolder = QCoreApplication::applicationDirPath();
        QVERIFY(QtTranslation::folders().contains(executableFolder));
        QVERIFY(QtTranslation::folders().contains(executableFolder + QStringLiteral("/translations")));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "test_qt_translation.moc"
