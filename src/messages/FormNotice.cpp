/*
 * Shows the notice window as an accordion: a list of notices and a list of maintenance bulletins,
 * each under its own bar button. The constructor lays out the controls and starts Timer1, which
 * raises the opacity from FadeStep to 255 in steps of 5, one every 5 ms. On reaching full opacity
 * the timer fetches both lists once. When the agent closes the window, closeEvent reverses the
 * step, and the timer closes the window for real at 0. m_loaded, m_fadedOut and
 * m_bulletinsAnswered carry state between the timer, the loading and the close handling.
 */
#include "messages/FormNotice.h"

#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/UnloadForms.h"
#include "messages/NoticeLists.h"
#include "net/Http.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Sizes are in twips and are converted through Controls::place. The window is one bar, one bar and
// one list tall: 2 × 390 + 4200 = 4980.
constexpr int kWidth = 4500;
constexpr int kBarHeight = 390;
constexpr int kListHeight = 4200;
constexpr int kIconInset = 60;
constexpr int kIconSide = 240;
// Reasons travel in a column the agent never sees.
constexpr int kReasonColumn = 3;
constexpr int kWideRows = 12;

// Builds a flat, read-only list in which clicks select whole rows and columns cannot be dragged.
QTreeWidget *newList(QWidget *parent, const QString &name, const QRect &twipsRect)
{
    auto *list = new QTreeWidget(parent);
    Controls::place(list, name, twipsRect);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    // The narrow identifier column keeps its designed width.
    list->header()->setMinimumSectionSize(0);
    return list;
}
} // namespace

// Tool window parented to the main window, with only a title and a close box.
FormNotice::FormNotice(AppContext &context, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormNotice"), QStringLiteral("系统公告"), kWidth, 2 * kBarHeight + kListHeight);
    buildControls();
    placeBeside(mainWindow);
    createColumns();

    // Opens invisible and fades in from the first tick.
    setWindowOpacity(0.0);
    // A tick every 5 ms in steps of 5 reaches 255 from the starting 5 in 50 ticks, about a quarter
    // of a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &FormNotice::onTimer1);
    Timer1->start();
}

// Only one notice window opens at a time. A second call while one runs in a nested loop returns at
// once.
void FormNotice::open(AppContext &context, QWidget *mainWindow)
{
    if (NestedLoops::isOpen(QStringLiteral("FormNotice")))
        return;
    QPointer<FormNotice> form = new FormNotice(context, mainWindow);
    // The window is run in a nested loop only while the QPointer still holds it.
    if (form)
        NestedLoops::exec(form);
}

void FormNotice::buildControls()
{
    // Builds one accordion bar: a left-aligned caption button with a clickable icon inset 60 twips
    // on its left. The accessible name and tooltip drop the caption's leading blanks.
    const auto bar = [this](QPushButton *&button, ClickableLabel *&icon, const QString &name, const QString &iconName,
                            const QString &caption, const QString &picture, int top) {
        button = new QPushButton(caption, this);
        Controls::place(button, name, {0, top, kWidth, kBarHeight});
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        button->setAccessibleName(caption.trimmed());
        icon = Controls::link(this, iconName, QString(), {kIconInset, top + kIconInset, kIconSide, kIconSide});
        icon->setPixmap(QIcon(picture).pixmap(icon->size()));
        icon->setCursor(Qt::PointingHandCursor);
        icon->setToolTip(caption.trimmed());
    };
    bar(Command1, Picture1, QStringLiteral("Command1"), QStringLiteral("Picture1"), QStringLiteral("    最新消息"),
        QStringLiteral(":/pictures/notice-bar.svg"), 0);
    ListView1 = newList(this, QStringLiteral("ListView1"), {0, kBarHeight, kWidth, kListHeight});
    ListView1->setToolTip(QStringLiteral("登录后双击查看公告详情"));
    ListView1->setHeaderHidden(true);

    // The second bar starts at the bottom, below the notice list. showNotices and showBulletins
    // move it between that place and just under the first bar.
    bar(Command2, Picture2, QStringLiteral("Command2"), QStringLiteral("Picture2"), QStringLiteral("    维护公告"),
        QStringLiteral(":/pictures/bulletin-bar.svg"), kBarHeight + kListHeight);
    ListView2 = newList(this, QStringLiteral("ListView2"), {0, 2 * kBarHeight, kWidth, kListHeight});
    ListView2->setMouseTracking(true);
    // Striped rows: white and a pale green, as high as a line of text. Set on
    // the list itself, so the stripes keep their colours under every skin.
    ListView2->setAlternatingRowColors(true);
    ListView2->setStyleSheet(QStringLiteral("QTreeWidget { background-color: white; alternate-background-color: %1; }")
                                 .arg(NoticeLists::StripeColour.name()));
    ListView2->hide();

    // Covers the same area as the bulletin list. showBulletins shows it only for an answered,
    // empty bulletin list.
    ItemOK = Controls::label(this, QStringLiteral("ItemOK"), QString(), {0, 2 * kBarHeight, kWidth, kListHeight});
    ItemOK->setAlignment(Qt::AlignCenter);
    ItemOK->setPixmap(QIcon(QStringLiteral(":/pictures/item-ok.svg")).pixmap(twips(1440), twips(1080)));
    ItemOK->setAccessibleName(QStringLiteral("所有商品运行正常"));
    ItemOK->hide();

    connect(Command1, &QPushButton::clicked, this, &FormNotice::showNotices);
    connect(Picture1, &ClickableLabel::clicked, this, &FormNotice::showNotices);
    connect(Command2, &QPushButton::clicked, this, &FormNotice::showBulletins);
    connect(Picture2, &ClickableLabel::clicked, this, &FormNotice::showBulletins);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &FormNotice::openNotice);
    // Hovering a row shows its reason with the "维护原因:" prefix; clicking shows the bare reason.
    connect(ListView2, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *item) { showReason(item, true); });
    connect(ListView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showReason(item, false); });
}

void FormNotice::placeBeside(QWidget *mainWindow)
{
    if (!mainWindow)
        return;
    // The top is the main window's bottom edge divided by 2.5: top 100 and height 400 give 200.
    const QRect main = mainWindow->frameGeometry();
    const int top = int((main.top() + main.height()) / 2.5);
    int left = main.left() - twips(30);
    // If sitting 30 twips left of the main window would put it off the left edge, the window is
    // centred horizontally on the main window's screen, or on the primary screen.
    if (left < 0) {
        const QScreen *screen = mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
        left = screen ? screen->geometry().center().x() - width() / 2 : 0;
    }
    move(left, top);
}

void FormNotice::createColumns()
{
    // All widths are fractions of the notice list's free space. With 600 px, the notice columns
    // get 24, 400 and 150 px and the bulletin columns 171, 153 and 272 px.
    const double width = ListColumns::space(ListView1);
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    ListView1->setColumnWidth(0, int(width / 25));
    ListView1->setColumnWidth(1, int(width / 1.5));
    ListView1->setColumnWidth(2, int(width / 4));
    // Column 3 of the notice list is hidden and given an empty text for each row.
    ListView1->setColumnHidden(3, true);

    ListView2->setColumnCount(4);
    ListView2->setHeaderLabels({QStringLiteral("商品名称"), QStringLiteral("维护面值"), QStringLiteral("预计恢复时间"),
                                QString()});
    ListView2->setColumnWidth(0, int(width / 3.5));
    ListView2->setColumnWidth(1, int(width / 3.9));
    ListView2->setColumnWidth(2, int(width / 2.2));
    ListView2->setColumnHidden(kReasonColumn, true);
}

void FormNotice::onTimer1()
{
    // m_step is +5 while fading in and −5 after the agent's close, so the same tick drives both
    // directions.
    m_opacity += m_step;
    // Reaching 0 ends a fade-out. m_fadedOut lets the following close() pass closeEvent instead of
    // starting another fade.
    if (m_opacity <= 0) {
        m_opacity = 0;
        Timer1->stop();
        m_fadedOut = true;
        close();
    }
    else if (m_opacity >= 255) {
        m_opacity = 255;
        setWindowOpacity(1.0);
        Timer1->stop();
        // The lists are fetched only once, on the first arrival at full opacity. A window closed
        // during its fade-in reaches 0 first and never fetches.
        if (!m_loaded)
            loadLists();
    }
    else {
        setWindowOpacity(m_opacity / 255.0);
    }
}

void FormNotice::loadLists()
{
    // Set before the requests, so the lists are never fetched twice.
    m_loaded = true;
    QPointer<FormNotice> alive(this);
    const QString notices = HttpGet(QLatin1String("http://") + m_context.api.PortalHost()
                                    + QLatin1String("/page/common/noticelist.asp?sysid=2&pagesize=5"));
    // The window may have been deleted while the request was awaited. The QPointer check stops
    // before any control is touched.
    if (!alive)
        return;
    for (const NoticeRow &row : NoticeLists::noticeRows(notices, Clock::today())) {
        auto *item = new QTreeWidgetItem(ListView1, {row.id, row.title, row.time, QString()});
        // An invalid colour, meaning neither today's nor pinned, leaves the title in the list's
        // default colour.
        if (const QColor colour = row.titleColour(); colour.isValid())
            item->setForeground(1, colour);
        item->setForeground(2, NoticeLists::TimeColour);
    }

    const QString bulletins = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/sys/maintenance.asp?matype=1")));
    if (!alive)
        return;
    for (const BulletinRow &row : NoticeLists::bulletinRows(bulletins)) {
        auto *item = new QTreeWidgetItem(ListView2, {row.corp, row.amount, row.recoverTime, row.reason});
        item->setForeground(1, NoticeLists::AmountColour);
    }
    // With 12 or more bulletin rows, the recovery-time column is set narrower: space / 2.5 instead
    // of / 2.2, so 240 px rather than 272 px for 600 px.
    if (ListView2->topLevelItemCount() >= kWideRows)
        ListView2->setColumnWidth(2, int(ListColumns::space(ListView1) / 2.5));
    // Recorded separately from the row count, so an unfetched list is not taken for an empty
    // answer.
    m_bulletinsAnswered = NoticeLists::isAnswer(bulletins);
    if (ListView2->topLevelItemCount() > 0)
        ItemOK->hide();
}

void FormNotice::showNotices()
{
    ListView1->show();
    ListView2->hide();
    // Moves the second bar back below the notice list, with its icon at the same 60-twip inset.
    Command2->move(0, ListView1->y() + ListView1->height());
    Picture2->move(twips(kIconInset), Command2->y() + twips(kIconInset));
    ItemOK->hide();
}

void FormNotice::showBulletins()
{
    ListView1->hide();
    ListView2->show();
    // Moves the second bar up under the first, which uncovers the bulletin list.
    Command2->move(0, Command1->y() + Command1->height());
    Picture2->move(twips(kIconInset), Command2->y() + twips(kIconInset));
    // "All products run normally" only when the service said so: a list
    // that could not be fetched is merely empty.
    ItemOK->setVisible(m_bulletinsAnswered && ListView2->topLevelItemCount() == 0);
    // Keeps the picture above the bulletin list it overlaps.
    ItemOK->raise();
}

void FormNotice::openNotice()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // Opening a notice needs a selected row and a logged-in session, meaning a non-empty
    // SessionUserId. The notice id is taken from column 0.
    if (ListView1->topLevelItemCount() == 0 || !item || m_context.session.SessionUserId.isEmpty())
        return;
    m_context.OpenUrl(m_context.api.PortalJumpUrl(NoticeJumpLink + item->text(0)), m_context.settings.IEForce);
}

void FormNotice::showReason(QTreeWidgetItem *item, bool withPrefix)
{
    if (!item)
        return;
    const QString reason = item->text(kReasonColumn);
    // The tooltip is set on the whole list, so it changes with the last row hovered or clicked.
    ListView2->setToolTip(withPrefix ? QStringLiteral("维护原因:") + reason : reason);
}

void FormNotice::reject()
{
    // Routes Escape through close(), so it fades out like the close box instead of QDialog's
    // immediate reject.
    close();
}

void FormNotice::closeEvent(QCloseEvent *event)
{
    // A close by the timer after fading out, or during unloading, is accepted at once.
    if (m_fadedOut || isUnloading(this)) {
        Timer1->stop();
        event->accept();
        return;
    }
    // The agent's close fades out from the opacity reached so far.
    event->ignore();
    // The fade-out starts from the current m_opacity. A close at 100 during fade-in takes 20 ticks
    // to reach 0.
    m_step = -FadeStep;
    Timer1->start();
}
