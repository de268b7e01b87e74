// How long the agent waits for a window: from the click (or the call the
// click makes) until the window is painted, offscreen, with fonts and the
// skin warm (one opening before the timed ones). The main window logged in
// as demo against a tovalu-service on loopback, in the default skin, with
// orders in the list. Budget: 30 ms each, 充值确认 from 立即充值 16 ms (one
// frame).
//
// "Painted" is the end of the first complete paint of the window: the expose
// or update request during which it and its controls were drawn. For a new
// state of the main window (a tab, the search frame, a settings page) only
// the paint after the click's call has returned counts, since the call may
// wait for the service and paint what it has meanwhile.
#include "EveryWindow.h"

#include "app/FormMain.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderListView.h"
#include "orders/OrderSearch.h"
#include "phonebook/PhoneBookFile.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "settings/FormConfig.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Waits for the first complete paint of one window.
class PaintWatch
{
public:
    // form: the object name of the window; empty for the main window, whose
    // paints count only after the call returned.
    PaintWatch(QString form, QWidget *mainWindow)
        : m_form(std::move(form))
        , m_main(mainWindow)
    {
        m_clock.start();
    }

    void callReturned()
    {
        m_returned = true;
        m_returnedNs = m_clock.nsecsElapsed();
    }

    // After an event was handled.
    void handled(QObject *receiver, QEvent::Type type)
    {
        if (m_done)
            return;
        if (type == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            if (widget && counts(widget->window()))
                m_painted = widget->window();
        } else if (m_painted && (type == QEvent::Expose || type == QEvent::UpdateRequest)) {
            m_done = true;
            m_doneNs = m_clock.nsecsElapsed();
            // A dialog the call opened is closed once painted; the call then returns.
            if (auto *dialog = qobject_cast<QDialog *>(m_painted.data()); dialog && !m_form.isEmpty())
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
    }

    bool done() const { return m_done; }
    double seconds() const { return double(m_doneNs) / 1e9; }
    // The main window had nothing left to paint after the call.
    void nothingLeft()
    {
        m_done = true;
        m_doneNs = m_returnedNs;
    }

private:
    bool counts(QWidget *window) const
    {
        if (m_form.isEmpty())
            return m_returned && window == m_main;
        return window->objectName() == m_form;
    }

    QString m_form;
    QWidget *m_main;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_painted;
    bool m_returned = false;
    bool m_done = false;
    qint64 m_returnedNs = 0;
    qint64 m_doneNs = 0;
};

PaintWatch *g_watch = nullptr;

class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        if (g_watch)
            g_watch->handled(receiver, type);
        return result;
    }
};

// One opening: seconds from the call to the window painted, or -1.
double timeOnce(const QString &form, QWidget *mainWindow, const std::function<void()> &open)
{
    PaintWatch watch(form, mainWindow);
    g_watch = &watch;
    open();
    watch.callReturned();
    QElapsedTimer waited;
    waited.start();
    while (!watch.done() && !waited.hasExpired(5000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (form.isEmpty() && !watch.done() && waited.hasExpired(500))
            watch.nothingLeft();
    }
    g_watch = nullptr;
    // Whatever the call left open (a window that showed no paint) goes.
    QCoreApplication::processEvents();
    return watch.done() ? watch.seconds() : -1;
}

std::unique_ptr<ServiceProcess> g_service;
std::unique_ptr<EveryWindow> g_windows;

Client &client()
{
    return g_windows->client();
}

FormMain &mainWindow()
{
    return *client().main;
}

// A fresh main window logged in, for what happens only once per window.
void reopenMainWindow()
{
    g_windows.reset();
    g_windows = std::make_unique<EveryWindow>(*g_service);
    QCoreApplication::processEvents();
}

void timeOpenings(benchmark::State &state, const QString &form, const std::function<void()> &open,
                  const std::function<void()> &before = {})
{
    for (int warm = 0; warm < 2; ++warm) {
        if (before)
            before();
        timeOnce(form, &mainWindow(), open);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (before)
            before();
        state.ResumeTiming();
        const double seconds = timeOnce(form, &mainWindow(), open);
        if (seconds < 0) {
            state.SkipWithError("the window was not painted");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ConfirmFromSubmit(benchmark::State &state)
{
    RechargePanel &panel = mainWindow().recharge();
    panel.selectTab(RechargePanel::PhoneTab);
    panel.phone->Mobile->setText(QStringLiteral("13912345678"));
    panel.phone->lookUp();
    timeOpenings(state, QStringLiteral("FormConFirm"), [&panel] { panel.phone->CommandMb->click(); });
}

void BM_Settings(benchmark::State &state)
{
    timeOpenings(state, QStringLiteral("FormConfig"), [] { mainWindow().Icon4->click(); });
}

// A page of the settings dialog chosen while the dialog is open.
void BM_SettingsPage(benchmark::State &state)
{
    auto *dialog = new FormConfig(client().folder.context, &mainWindow());
    dialog->load();
    dialog->show();
    QCoreApplication::processEvents();
    QPushButton *const pages[] = {dialog->Basic, dialog->Safe, dialog->Surface, dialog->PrintSet};
    QPushButton *page = pages[state.range(0)];
    QPushButton *other = pages[(state.range(0) + 1) % 4];
    // The dialog's paint after the click counts, as the main window's does.
    for (int warm = 0; warm < 2; ++warm) {
        other->click();
        QCoreApplication::processEvents();
        timeOnce(QString(), dialog, [page] { page->click(); });
    }
    for (auto _ : state) {
        state.PauseTiming();
        other->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const double seconds = timeOnce(QString(), dialog, [page] { page->click(); });
        if (seconds < 0) {
            state.SkipWithError("the page was not painted");
            break;
        }
        state.SetIterationTime(seconds);
    }
    delete dialog;
}

void BM_PhoneBook(benchmark::State &state)
{
    PhoneBookFile::write(QDir(client().folder.context.appFolder()).filePath(QStringLiteral("pb.db")),
                         {{QStringLiteral("张师傅"), QStringLiteral("13912345678")},
                          {QStringLiteral("李记小卖部"), QStringLiteral("010-62345678")},
                          {QStringLiteral("王阿姨"), QStringLiteral("13012345670")}});
    timeOpenings(state, QStringLiteral("FormBook"), [] { mainWindow().showPhoneBook(QString()); });
}

void BM_OrderSearch(benchmark::State &state)
{
    OrderSearch &search = *mainWindow().orderSearch();
    timeOpenings(state, QString(), [] { mainWindow().Icon1->click(); }, [&search] {
        // Hidden again before each opening.
        if (mainWindow().FrameSearch->isVisible())
            search.toggle();
        QCoreApplication::processEvents();
    });
    if (mainWindow().FrameSearch->isVisible())
        search.toggle();
}

void BM_DatePicker(benchmark::State &state)
{
    OrderSearch &search = *mainWindow().orderSearch();
    if (!mainWindow().FrameSearch->isVisible())
        search.toggle();
    timeOpenings(state, QStringLiteral("FormCalendar"), [&search] { search.chooseDay(); });
    search.toggle();
}

void BM_OrderDetails(benchmark::State &state)
{
    OrderListView &view = *mainWindow().ListView1;
    view.setCurrentIndex(view.model()->index(0, 0));
    timeOpenings(state, QStringLiteral("FormDetail"), [] { mainWindow().orderList()->onShowDetails(); });
}

void BM_ReceiptPreview(benchmark::State &state)
{
    OrderRecord order;
    order.account = QStringLiteral("13912345678");
    order.operators = QStringLiteral("上海移动");
    order.parvalue = QStringLiteral("100");
    order.addtime = QStringLiteral("2026-12-13 09:05:00");
    timeOpenings(state, QStringLiteral("FormPrint"), [order] { mainWindow().printReceipt(order); });
}

void BM_Upgrade(benchmark::State &state)
{
    timeOpenings(state, QStringLiteral("FormLevelUp"), [] { mainWindow().showLevelUp(); });
}

void BM_OfflineHosting(benchmark::State &state)
{
    timeOpenings(state, QStringLiteral("FormOffline"), [] { mainWindow().Icon3->click(); });
}

// The window's first paint; it then fades in over 51 steps of 5 ms, as designed.
void BM_Notices(benchmark::State &state)
{
    timeOpenings(state, QStringLiteral("FormNotice"), [] { mainWindow().showNotice(); });
}

// A recharge tab chosen for the first time in a main window.
void BM_FirstTab(benchmark::State &state)
{
    const int tab = int(state.range(0));
    const auto choose = [tab] { mainWindow().recharge().TabStrip1->setCurrentIndex(tab); };
    reopenMainWindow();
    timeOnce(QString(), &mainWindow(), choose);
    for (auto _ : state) {
        state.PauseTiming();
        reopenMainWindow();
        state.ResumeTiming();
        const double seconds = timeOnce(QString(), &mainWindow(), choose);
        if (seconds < 0) {
            state.SkipWithError("the tab was not painted");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_ConfirmFromSubmit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsPage)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneBook)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderSearch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatePicker)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderDetails)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptPreview)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upgrade)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfflineHosting)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Notices)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTab)
    ->Arg(RechargePanel::QQTab)
    ->Arg(RechargePanel::GameTab)
    ->Arg(RechargePanel::FlowTab)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A message box is recorded instead of waiting for a click.
    MessageBox::setScripted(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    g_service = std::make_unique<ServiceProcess>();
    if (!g_service->start()) {
        std::fprintf(stderr, "tovalu-service did not start\n");
        return 2;
    }
    g_windows = std::make_unique<EveryWindow>(*g_service);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_windows.reset();
    g_service.reset();
    return 0;
}
