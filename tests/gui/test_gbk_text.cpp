// Text boxes whose text is saved (config.ini, pb.db) or sent to the service
// refuse the characters GBK cannot hold, typed through the window or pasted,
// and keep every character GBK can hold.

#include "GuiFixture.h"

#include "orders/FormDetail.h"
#include "phonebook/FormBook.h"
#include "recharge/FormConFirm.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRules.h"
#include "settings/PrintPage.h"
#include "ui/MessageBox.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>

using OpenField = std::function<QLineEdit *(AppContext &context, std::unique_ptr<QWidget> &window)>;
// Registers the opener type with the meta-type system, so QTest::addColumn<OpenField> and QFETCH
// can carry one opener in each data row.
Q_DECLARE_METATYPE(OpenField)

namespace {

// Builds an opener for a window class that exposes the box as a public QLineEdit pointer member.
// The window is created with the test's context and no parent. It is handed to the caller's
// unique_ptr, so it is deleted when that pointer is reset or goes out of scope.
template <typename Window>
OpenField field(QLineEdit *Window::*member)
{
    return [member](AppContext &context, std::unique_ptr<QWidget> &window) {
        auto *form = new Window(context, nullptr);
        window.reset(form);
        return form->*member;
    };
}

OpenField printPageBox(const char *name)
{
    // Looks the box up by object name on a fresh PrintPage. findChild returns null when no child
    // has that name, and the test's QVERIFY(box) turns that into a failure.
    return [name](AppContext &context, std::unique_ptr<QWidget> &window) {
        window = std::make_unique<PrintPage>(context, nullptr);
        return window->findChild<QLineEdit *>(QLatin1String(name));
    };
}

// filtered: with the typing filter of Mobile, whose Ctrl+V inserts past the filter.
OpenField numberField(bool filtered)
{
    return [filtered](AppContext &, std::unique_ptr<QWidget> &window) {
        // The NumberField is parented to a bare widget that the unique_ptr owns, so deleting the
        // holder deletes the field too.
        window = std::make_unique<QWidget>();
        auto *number = new NumberField(window.get());
        if (filtered)
            number->setKeyFilter(NumberRules::mobileKey);
        return number;
    };
}

// One character as the window system delivers it: a key press and release
// carrying its text, to the active window.
void typeCharacter(QWidget *field, const QString &character)
{
    // The event goes to the top-level window's handle, not to the box, so it takes the same route
    // through focus and key filters that real input takes. The box must already have focus.
    QWidget *window = field->window();
    // Key_unknown carries only the text. A character outside the BMP, such as the emoji, arrives
    // as one event holding both halves of its surrogate pair.
    QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, character, Qt::NoModifier);
}

} // namespace

class TestGbkText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void refusesWhatGbkCannotHold_data();
    void refusesWhatGbkCannotHold();
};

void TestGbkText::refusesWhatGbkCannotHold_data()
{
    QTest::addColumn<OpenField>("open");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    // Of the eight characters typed below, only these four are expected to stay, in the order they
    // were typed.
    const QString kept = QStringLiteral("a店·?");
    const QString pasted = QStringLiteral("b号");
    QTest::newRow("ShopName") << printPageBox("ShopName") << kept << pasted;
    QTest::newRow("ShopContact") << printPageBox("ShopContact") << kept << pasted;
    QTest::newRow("phone-book name") << field(&FormBook::Account) << kept << pasted;
    QTest::newRow("order remark") << field(&FormDetail::Remark) << kept << pasted;
    QTest::newRow("transaction password") << field(&FormConFirm::PassWord) << kept << pasted;
    QTest::newRow("account without filter (FlowAccount, GameTxz)") << numberField(false) << kept << pasted;
    // With the Mobile filter, none of the eight typed characters is expected to stay, not even 'a'
    // or '?'. A paste is still expected to leave "b号".
    QTest::newRow("number with filter (Mobile)") << numberField(true) << QString() << pasted;
}

void TestGbkText::refusesWhatGbkCannotHold()
{
    QFETCH(OpenField, open);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    ClientFolder folder;
    std::unique_ptr<QWidget> window;
    QLineEdit *box = open(folder.context, window);
    QVERIFY(box);
    // Raised to 50 so that a length limit on the box is not what cuts these short inputs.
    box->setMaxLength(50);
    window->show();
    window->activateWindow();
    // Key events go to the window handle, so they reach the box only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    box->setFocus(Qt::OtherFocusReason);
    // Cleared after focusing, so any text the form loaded into the box does not become part of the
    // comparison.
    box->clear();

    for (const QString &character : {QStringLiteral("a"), QStringLiteral("😀"), QStringLiteral("김"),
                                     QStringLiteral("𠮷"), QStringLiteral("•"), QStringLiteral("店"),
                                     QStringLiteral("·"), QStringLiteral("?")})
        typeCharacter(box, character);
    QCOMPARE(box->text(), typed);

    box->clear();
    // Written to the shared clipboard, then pasted with Ctrl+V sent to the window, so the paste
    // goes through the same route as typing.
    QGuiApplication::clipboard()->setText(QStringLiteral("b😀김𠮷•号"));
    QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), pasted);
}

QTEST_MAIN(TestGbkText)
#include "test_gbk_text.moc"
