// A day at the counter, shortened: the whole client (main window, automatic
// login, the real order poll, balance refresh and list) against a
// tovalu-service on loopback, selling as an agent does for as long as asked,
// while the process's resident memory, heap, QObjects, open descriptors and
// timers are sampled and every stall of the event loop is timed (its CPU
// time too, since on a shared machine a process also waits for a processor).
//
// Budget: after the first 100 orders, under 1 MiB more resident memory per
// further 100 orders, no more objects, descriptors or timers than then, and
// no stall over 50 ms. Run by hand (never under ctest):
//
//   soak_counter [--minutes 20] [--order-every-ms 3000] [--sample-every-s 60] [--csv FILE]
//
// A quick check: soak_counter --minutes 3 --sample-every-s 15. It prints one
// line per sample and a verdict, and exits 1 when a budget is missed.
#include "ConfirmationAnswer.h"
#include "GuiFixture.h"

#include "account/FormLogin.h"
#include "app/FormMain.h"
#include "app/FormTray.h"
#include "account/AccountPanel.h"
#include "core/Settings.h"
#include "net/Http.h"
#include "orders/OrderList.h"
#include "orders/OrderSearch.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"
#include "ui/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <tuple>
#include <unordered_set>
#include <utility>

// Qt's hooks for tools that follow every QObject (QtCore exports the table;
// its private header names the slots used here: 3 added, 4 removed).
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kRemoveQObjectHook = 4;

// Every QObject alive, so that their number and the timers of those on this
// thread can be read.
std::mutex g_objectsMutex;
std::unordered_set<QObject *> g_objects;

void objectAdded(QObject *object)
{
    const std::lock_guard lock(g_objectsMutex);
    g_objects.insert(object);
}

void objectRemoved(QObject *object)
{
    const std::lock_guard lock(g_objectsMutex);
    g_objects.erase(object);
}

void followObjects()
{
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
}

struct Sample
{
    double minutes = 0;
    int orders = 0;
    double rssMiB = 0;
    double heapMiB = 0;
    int objects = 0;
    int descriptors = 0;
    int timers = 0;
    double longestStallMs = 0; // waiting for a processor included
    double longestBusyMs = 0;  // the client's own work within one stall
    QString stalledIn;
    // This thread's objects by class, to name what grows.
    QHash<QByteArray, int> classes;
};

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

Sample takeSample()
{
    Sample sample;
    sample.rssMiB = residentMiB();
    sample.heapMiB = double(mallinfo2().uordblks) / (1024 * 1024);
    sample.descriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()) - 1;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const std::lock_guard lock(g_objectsMutex);
    sample.objects = int(g_objects.size());
    for (QObject *object : g_objects) {
        if (object->thread() != QThread::currentThread())
            continue;
        sample.timers += int(dispatcher->registeredTimers(object).size());
        ++sample.classes[QByteArray(object->metaObject()->className())];
    }
    return sample;
}

// The thread's CPU time in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time the event loop went without running a 5 ms timer beyond
// its interval, and what the counter was doing then. On a shared machine a
// gap is also the time the process waited for a processor, so each gap's
// CPU time is read too: the longest busy gap is the client's own stall.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_clock.start();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }

    struct Longest
    {
        double wallMs = 0; // the longest gap, waiting included
        double busyMs = 0; // the most CPU time the thread spent within one gap
        QString busyIn;    // what the counter was doing in that gap
    };

    // Read and restart the period's longest stalls.
    Longest takeLongest()
    {
        tick();
        const auto ms = [](qint64 ns) { return std::max(0.0, double(ns) / 1e6 - kIntervalMs); };
        Longest longest{ms(m_longestWall), ms(m_longestBusy), m_longestBusyIn};
        m_longestWall = m_longestBusy = 0;
        m_longestBusyIn.clear();
        return longest;
    }

    QString doing;

private:
    static constexpr int kIntervalMs = 5;

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longestWall = std::max(m_longestWall, now - m_last);
        if (cpu - m_lastCpu > m_longestBusy) {
            m_longestBusy = cpu - m_lastCpu;
            m_longestBusyIn = doing;
        }
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestWall = 0;
    qint64 m_longestBusy = 0;
    QString m_longestBusyIn;
};

// tovalu-service on a free loopback port, its log kept out of this process.
class Service
{
public:
    bool start(const QString &program, int settleMs)
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                  QStringLiteral("--settle-ms"), QString::number(settleMs)});
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
            return false;
        const QByteArray line = m_process.readLine().trimmed();
        host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1));
        return line.startsWith("listening");
    }
    ~Service()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    // The demo account is topped up now and then so that every order is paid.
    void topUp()
    {
        HttpPost(host, QStringLiteral("/_admin/accounts/flags"),
                 QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
                 QStringLiteral("loginname=demo&balance=1000000"));
    }

    QString host;

private:
    QProcess m_process;
};

class Counter : public QObject
{
public:
    Counter(ClientFolder &folder, Service &service, int minutes, int orderEveryMs, int sampleEverySeconds)
        : m_folder(folder)
        , m_service(service)
        , m_minutes(minutes)
        , m_orderEveryMs(orderEveryMs)
        , m_sampleEveryMs(sampleEverySeconds * 1000)
    {
    }

    void start()
    {
        m_main = new FormMain(m_folder.context);
        m_main->show();
        m_main->load();
        // The start (building the window, logging in) is not the day's work.
        m_stalls.takeLongest();
        m_clock.start();
        record();
        QTimer::singleShot(m_orderEveryMs, this, [this] { step(); });
    }

    QList<Sample> samples;

private:
    RechargePanel &panel() { return m_main->recharge(); }

    void doing(const char *what) { m_stalls.doing = QString::fromLatin1(what); }

    // One thing an agent does, then the next after a pause: never two at once.
    void step()
    {
        // Sampled before the next action, when the last one has settled.
        const bool dayOver = m_clock.elapsed() >= qint64(m_minutes) * 60000;
        if (dayOver || m_clock.elapsed() >= m_nextSampleMs)
            record();
        if (dayOver) {
            // Not quit(), which first asks every window to close (the main
            // window's close asks the agent): the day simply ends here.
            QCoreApplication::exit(0);
            return;
        }
        ++m_step;
        // The promotion pops up once after a login, and the agent closes it.
        if (QWidget *promotion = openForm(QStringLiteral("FormPop"))) {
            promotion->close();
            std::printf("  (the promotion was open: closed)\n");
        }
        if (m_step % 50 == 0)
            m_service.topUp();
        if (!m_switched && m_clock.elapsed() >= qint64(m_minutes) * 30000) {
            switchAccount();
        } else if (m_step % 25 == 0) {
            batchOrder();
        } else if (m_step % 20 == 7) {
            orderSearch();
        } else if (m_step % 20 == 17) {
            notices();
        } else if (m_step % 3 == 1) {
            qqOrder();
        } else {
            phoneOrder();
        }
        if (m_step % 10 == 0)
            m_main->accountPanel().bringBalanceRefreshForward();
        doing("idle");
        QTimer::singleShot(m_orderEveryMs, this, [this] { step(); });
    }

    // Numbers vary in their region and end, so orders succeed, fail and are
    // partly delivered as in a day's work.
    QString nextNumber()
    {
        return QStringLiteral("139%1").arg(10000000 + (m_serial++ * 7919) % 89999999, 8, 10, QLatin1Char('0'));
    }

    void confirm(QPushButton *submit, int orders)
    {
        ShownDialog shown;
        answerNextDialog(shown);
        submit->click();
        if (shown.opened)
            m_orders += orders;
    }

    void phoneOrder()
    {
        doing("phone order");
        panel().selectTab(RechargePanel::PhoneTab);
        PhoneCreditFrame &phone = *panel().phone;
        phone.Mobile->setText(nextNumber());
        phone.lookUp();
        if (phone.ComboAmount->count() > 0)
            phone.ComboAmount->setCurrentIndex(m_step % 3);
        confirm(phone.CommandMb, 1);
    }

    void qqOrder()
    {
        doing("QQ order");
        panel().selectTab(RechargePanel::QQTab);
        QQFrame &qq = *panel().qq.build();
        qq.QQNum->setText(QString::number(100000 + m_serial++));
        confirm(qq.CommandQQ, 1);
    }

    void batchOrder()
    {
        doing("batch order");
        panel().selectTab(RechargePanel::PhoneTab);
        panel().phone->SwitchPL->click();
        BatchFrame &batch = *panel().batch.build();
        batch.PlMobile->clear();
        QTest::mouseClick(batch.PlMobile->viewport(), Qt::LeftButton);
        for (int line = 0; line < 3; ++line) {
            if (line > 0)
                QTest::keyClick(batch.PlMobile, Qt::Key_Return);
            QTest::keyClicks(batch.PlMobile, nextNumber());
        }
        confirm(batch.CommandPl, 3);
        batch.SwitchSi->click();
    }

    void orderSearch()
    {
        doing("order search");
        OrderSearch &search = *m_main->orderSearch();
        search.toggle();
        search.CheckAccount->setText(QStringLiteral("139"));
        search.search();
        search.toggle();
        // The whole list again, as the agent leaves the search.
        m_main->orderList()->LoadOrderList(QString(), QString());
    }

    void notices()
    {
        doing("notices");
        QTimer::singleShot(500, this, [] {
            if (QWidget *notice = openForm(QStringLiteral("FormNotice")))
                notice->close();
        });
        m_main->showNotice();
    }

    void switchAccount()
    {
        doing("switch account");
        m_switched = true;
        m_main->formTray()->MenuChange->trigger();
        logInAgain(50);
    }

    // The login dialog opens once the loops running at the click have
    // returned (a request of the poll or the batch may be waiting).
    void logInAgain(int triesLeft)
    {
        auto *dialog = static_cast<FormLogin *>(openForm(QStringLiteral("FormLogin")));
        if (!dialog) {
            if (triesLeft > 0)
                QTimer::singleShot(100, this, [this, triesLeft] { logInAgain(triesLeft - 1); });
            else
                std::fprintf(stderr, "切换帐号 did not open the login dialog\n");
            return;
        }
        doing("switch account");
        dialog->LoginName->setText(QStringLiteral("demo"));
        dialog->PassWord->setText(QStringLiteral("123456"));
        dialog->Command1->click();
        doing("idle");
    }

    void record()
    {
        Sample sample = takeSample();
        sample.minutes = double(m_clock.elapsed()) / 60000;
        sample.orders = m_orders;
        const StallWatch::Longest stalls = m_stalls.takeLongest();
        sample.longestStallMs = stalls.wallMs;
        sample.longestBusyMs = stalls.busyMs;
        sample.stalledIn = stalls.busyIn;
        samples.append(sample);
        std::printf("%6.1f %6d %9.1f %9.1f %8d %5d %6d %9.1f %8.1f  %s\n", sample.minutes, sample.orders,
                    sample.rssMiB, sample.heapMiB, sample.objects, sample.descriptors, sample.timers,
                    sample.longestStallMs, sample.longestBusyMs, qPrintable(sample.stalledIn));
        std::fflush(stdout);
        m_nextSampleMs = m_clock.elapsed() + m_sampleEveryMs;
    }

    ClientFolder &m_folder;
    Service &m_service;
    const int m_minutes;
    const int m_orderEveryMs;
    const int m_sampleEveryMs;
    QPointer<FormMain> m_main;
    QElapsedTimer m_clock;
    StallWatch m_stalls;
    qint64 m_nextSampleMs = 0;
    int m_step = 0;
    int m_serial = 0;
    int m_orders = 0;
    bool m_switched = false;
};

// The classes of this thread's objects that are more at the end than at the base.
void printGrowth(const Sample &base, const Sample &last)
{
    for (auto it = last.classes.begin(); it != last.classes.end(); ++it) {
        const int more = it.value() - base.classes.value(it.key());
        if (more > 0)
            std::printf("  %+d %s\n", more, it.key().constData());
    }
}

// The budgets, from the first sample after 100 orders to the last.
bool judge(const QList<Sample> &samples)
{
    const auto base = std::find_if(samples.begin(), samples.end(), [](const Sample &s) { return s.orders >= 100; });
    if (base == samples.end() || base == samples.end() - 1) {
        std::printf("fewer than two samples after 100 orders: no verdict; objects from the first sample:\n");
        printGrowth(samples.first(), samples.last());
        return false;
    }
    const Sample &last = samples.last();
    const double per100 = (last.rssMiB - base->rssMiB) / (double(last.orders - base->orders) / 100);
    double longestWall = 0;
    double longest = 0;
    QString where;
    for (const Sample &sample : samples) {
        longestWall = std::max(longestWall, sample.longestStallMs);
        if (sample.longestBusyMs > longest) {
            longest = sample.longestBusyMs;
            where = sample.stalledIn;
        }
    }
    const bool memory = per100 < 1.0;
    const bool objects = last.objects <= base->objects;
    const bool descriptors = last.descriptors <= base->descriptors;
    const bool timers = last.timers <= base->timers;
    const bool stalls = longest <= 50;
    std::printf("after %d orders to %d: resident %+.2f MiB per 100 orders (%s), heap %+.2f MiB, "
                "objects %+d (%s), descriptors %+d (%s), timers %+d (%s); longest stall %.1f ms busy in %s (%s), "
                "%.1f ms with the waits for a processor\n",
                base->orders, last.orders, per100, memory ? "ok" : "over", last.heapMiB - base->heapMiB,
                last.objects - base->objects, objects ? "ok" : "grew", last.descriptors - base->descriptors,
                descriptors ? "ok" : "grew", last.timers - base->timers, timers ? "ok" : "grew", longest,
                qPrintable(where), stalls ? "ok" : "over", longestWall);
    printGrowth(*base, last);
    return memory && objects && descriptors && timers && stalls;
}

void writeCsv(const QString &path, const QList<Sample> &samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write("minutes,orders,rss_mib,heap_mib,qobjects,fds,timers,longest_stall_ms,longest_busy_ms\n");
    for (const Sample &s : samples)
        file.write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\n")
                       .arg(s.minutes, 0, 'f', 2)
                       .arg(s.orders)
                       .arg(s.rssMiB, 0, 'f', 2)
                       .arg(s.heapMiB, 0, 'f', 2)
                       .arg(s.objects)
                       .arg(s.descriptors)
                       .arg(s.timers)
                       .arg(s.longestStallMs, 0, 'f', 1)
                       .arg(s.longestBusyMs, 0, 'f', 1)
                       .toLatin1());
}

} // namespace

int main(int argc, char **argv)
{
    followObjects();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("How long to sell."),
                                     QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption orderEvery(QStringLiteral("order-every-ms"), QStringLiteral("Pause between actions."),
                                        QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption sampleEvery(QStringLiteral("sample-every-s"), QStringLiteral("Time between samples."),
                                         QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Write the samples to FILE."),
                                 QStringLiteral("FILE"));
    options.addOptions({minutes, orderEvery, sampleEvery, csv});
    options.process(app);

    // Message boxes answer as an agent would (OK, 是) instead of waiting.
    MessageBox::setScripted(true);
    Service service;
    if (!service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tovalu-service"), 2000)) {
        std::fprintf(stderr, "tovalu-service did not start\n");
        return 2;
    }
    ClientFolder folder;
    folder.setHosts(service.host);
    folder.set(IniKey::LoginName, QStringLiteral("demo"));
    folder.set(IniKey::PassWord, DemoPasswordHash);
    folder.set(IniKey::SavePass, QStringLiteral("1"));
    folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    service.topUp();
    // No notice of today: its window would open at each login and wait for a click.
    HttpPost(service.host, QStringLiteral("/_admin/notices?today=0"), QString(), QString());

    std::printf("minutes orders  rss_MiB  heap_MiB qobjects   fds timers  stall_ms  busy_ms  (busiest in)\n");
    Counter counter(folder, service, options.value(minutes).toInt(), options.value(orderEvery).toInt(),
                    options.value(sampleEvery).toInt());
    QTimer::singleShot(0, &counter, [&counter] { counter.start(); });
    app.exec();

    if (options.isSet(csv))
        writeCsv(options.value(csv), counter.samples);
    const bool kept = judge(counter.samples);
    // Not torn down: what is measured is the running day, not its end.
    std::fflush(stdout);
    std::_Exit(kept ? 0 : 1);
}
