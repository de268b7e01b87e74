// Every nested event loop of the client is known to NestedLoops, so that
// unloading can end it before its window goes. A loop is run by exec() (of a
// dialog, a menu, a QEventLoop) or by handing events out in a loop
// (processEvents); each place that does so must hold a NestedLoops::Scope in
// the same function, before the loop runs. This reads the sources: a new
// loop that does not register fails here, named by file and line.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// What runs a loop, and the calls that are the registered ways to run one.
const QRegularExpression kRunsLoop(QStringLiteral(R"((\.|->)exec\s*\(|^\s*exec\s*\(\s*\)|processEvents\s*\()"));
const QRegularExpression kRegisteredCall(QStringLiteral(R"(NestedLoops::exec\s*\()"));
const QRegularExpression kScope(QStringLiteral(R"(\bScope\s+\w+\s*[({])"));

// A function's body starts at a line that is "{" alone at the left margin.
bool startsFunction(const QString &line)
{
    return line.startsWith(u'{');
}

// The loops in one file's lines that no Scope before them in their function registers.
QStringList unregisteredLoops(const QString &name, const QStringList &lines)
{
    QStringList found;
    int functionStart = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
        if (startsFunction(code))
            functionStart = i;
        if (!kRunsLoop.match(code).hasMatch() || kRegisteredCall.match(code).hasMatch())
            continue;
        bool registered = false;
        for (int j = functionStart; j < i && !registered; ++j)
            registered = kScope.match(lines[j].section(QStringLiteral("//"), 0, 0)).hasMatch();
        if (!registered)
            found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

QStringList unregisteredLoopsIn(const QString &text)
{
    return unregisteredLoops(QStringLiteral("sample"), text.split(u'\n'));
}

} // namespace

class TestLoopsRegistered : public QObject
{
    Q_OBJECT

private slots:
    void readerFindsLoops_data();
    void readerFindsLoops();
    void everyLoopOfTheClientRegisters();
};

void TestLoopsRegistered::readerFindsLoops_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("unregistered");

    QTest::newRow("event loop alone") << QStringLiteral("void f()\n{\n    QEventLoop loop;\n    loop.exec();\n}\n")
                                      << true;
    QTest::newRow("dialog alone") << QStringLiteral("void f()\n{\n    dialog->exec();\n}\n") << true;
    QTest::newRow("menu at a point") << QStringLiteral("void f()\n{\n    menu.exec(QCursor::pos());\n}\n") << true;
    QTest::newRow("events handed out") << QStringLiteral("void f()\n{\n    QCoreApplication::processEvents();\n}\n")
                                       << true;
    QTest::newRow("scope in another function")
        << QStringLiteral("void f()\n{\n    NestedLoops::Scope s(nullptr);\n}\nvoid g()\n{\n    box->exec();\n}\n") << true;
    QTest::newRow("scope after the loop")
        << QStringLiteral("void f()\n{\n    box->exec();\n    NestedLoops::Scope s(nullptr);\n}\n") << true;
    QTest::newRow("a dialog's own exec") << QStringLiteral("void f()\n{\n    exec();\n}\n") << true;
    QTest::newRow("registered event loop")
        << QStringLiteral("void f()\n{\n    QEventLoop loop;\n    const Scope pausing([&loop] { loop.quit(); });\n"
                          "    loop.exec();\n}\n")
        << false;
    QTest::newRow("the registry's exec defined") << QStringLiteral("int exec(QDialog *dialog)\n{\n}\n") << false;
    QTest::newRow("registered dialog")
        << QStringLiteral("void f()\n{\n    NestedLoops::Scope running([box] { box->reject(); });\n    const int r = "
                          "box->exec();\n}\n")
        << false;
    QTest::newRow("the registry's own call") << QStringLiteral("void f()\n{\n    NestedLoops::exec(dialog);\n}\n")
                                             << false;
    QTest::newRow("in a comment") << QStringLiteral("void f()\n{\n    // the box's exec() returns\n}\n") << false;
}

void TestLoopsRegistered::readerFindsLoops()
{
    QFETCH(QString, code);
    QFETCH(bool, unregistered);
    QCOMPARE(!unregisteredLoopsIn(code).isEmpty(), unregistered);
}

void TestLoopsRegistered::everyLoopOfTheClientRegisters()
{
    const QString root = QStringLiteral(TOVALU_SOURCE_DIR "/src");
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(root.size() + 1);
        // The application's own loop, the outermost.
        if (name == QLatin1String("main.cpp"))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        found += unregisteredLoops(name, QString::fromUtf8(file.readAll()).split(u'\n'));
        ++files;
    }
    QVERIFY(files > 100);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestLoopsRegistered)
#include "test_loops_registered.moc"
