/*
 * A frameless modal dialog that offers the account's upgrade paths, shows what each costs over the
 * current level, checks a discount coupon with the service and sends the agent to payment. load()
 * is called after construction. It asks the prices of the current level once, fills the path list
 * and selects the first row; that row's handler asks the target prices, shows their differences
 * and starts the path's picture. Editing the coupon or leaving its field leads to checkCoupon or a
 * reset. After each service request or question, a QPointer tells whether the dialog still exists
 * before any member is touched.
 */
#include "upgrade/FormLevelUp.h"

#include "core/AppContext.h"
#include "net/Down.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/LeaveWork.h"
#include "ui/MessageBox.h"
#include "upgrade/UpgradeOffer.h"

#include <QBuffer>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 6300;

QString tag(const QString &reply, const char *name)
{
    // A missing tag and an empty one both give an empty string.
    return TagValue(reply, QLatin1String(name)).value_or(QString());
}
} // namespace

FormLevelUp::FormLevelUp(AppContext &context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormLevelUp"), QStringLiteral("用户升级"), kWidth, kHeight);
    setModal(true);
    Controls::centreOnScreen(this);
    // Without a title bar the window draws its own frame.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("LevelFrame"));
    frame->setFrameShape(QFrame::Box);
    // This comes after setUpForm, so rect() is already the final size and the frame covers the
    // whole window.
    frame->setGeometry(rect());

    LevelPicture = Controls::link(this, QStringLiteral("LevelPicture"), QString(), {15, 15, kWidth - 30, 2700});
    LevelPicture->setAlignment(Qt::AlignCenter);
    LevelPicture->setScaledContents(true);
    LevelPicture->setCursor(Qt::PointingHandCursor);
    // This first downloader is replaced on every path selection.
    LevelDown = new Down(this);
    LevelDown->setObjectName(QStringLiteral("LevelDown"));
    connect(LevelDown, &Down::ShowPicReceived, this, &FormLevelUp::showPicture);
    connect(LevelPicture, &ClickableLabel::clicked, this, &FormLevelUp::onPictureClicked);

    Controls::label(this, QStringLiteral("Label1"), QStringLiteral("版本升级:"), {360, 2940, 1300, 300});
    LevelCombo = new QComboBox(this);
    Controls::place(LevelCombo, QStringLiteral("LevelCombo"), {1700, 2890, 3000, 360});
    LevelCombo->setToolTip(QStringLiteral("版本升级"));

    Controls::label(this, QStringLiteral("Label2"), QStringLiteral("升级费用"), {360, 3420, 1300, 300});
    Controls::label(this, QStringLiteral("Label3"), QStringLiteral("原价:"), {1700, 3420, 600, 300});
    // These starting figures stay on screen whenever the service sends no price for them.
    LevelPrice = Controls::label(this, QStringLiteral("LevelPrice"), QStringLiteral("2000"), {2300, 3420, 900, 300});
    Controls::describeValue(LevelPrice, QStringLiteral("原价"));
    QFont struck = LevelPrice->font();
    struck.setStrikeOut(true);
    // Struck through, so the list price reads as overridden by the discounted one beside it.
    LevelPrice->setFont(struck);
    Controls::label(this, QStringLiteral("Label4"), QStringLiteral("元"), {3200, 3420, 300, 300});
    Controls::label(this, QStringLiteral("Label5"), QStringLiteral("折后价:"), {3550, 3420, 800, 300});
    LevelActPrice = Controls::label(this, QStringLiteral("LevelActPrice"), QStringLiteral("999"), {4350, 3360, 1000, 400});
    Controls::describeValue(LevelActPrice, QStringLiteral("折后价"));
    LevelActPrice->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold; font-size: 12pt;"));
    Controls::label(this, QStringLiteral("Label6"), QStringLiteral("元"), {5350, 3420, 300, 300});

    Controls::label(this, QStringLiteral("Label7"), QStringLiteral("升级折扣券:"), {360, 3960, 1300, 300});
    CouPon = new QLineEdit(this);
    Controls::place(CouPon, QStringLiteral("CouPon"), {1700, 3910, 2700, 360});
    CouPon->setPlaceholderText(CouponHint);
    CouPon->setValidator(new GbkValidator(CouPon));
    CouPon->setToolTip(QStringLiteral("升级折扣券"));
    CouPon->setAccessibleName(CouPon->toolTip());
    // The filter watches this field for mouse presses and focus loss (see eventFilter).
    CouPon->installEventFilter(this);
    HowGet = Controls::link(this, QStringLiteral("HowGet"), QStringLiteral("如何获取?"), {4500, 3960, 900, 300});
    Controls::setTextLook(HowGet, QColor(0, 0, 255), 9, true);
    HowGet->setCursor(Qt::PointingHandCursor);
    CouPonHelp = Controls::pictureButton(this, QStringLiteral("CouPonHelp"), QStringLiteral(":/pictures/help.svg"),
                                         QStringLiteral("折扣券说明"), {5400, 3930, 330, 330});
    CouPonHelp->setAccessibleName(CouPonHelp->toolTip());

    Controls::label(this, QStringLiteral("Label8"), QStringLiteral("折扣券级别:"), {360, 4440, 1300, 300});
    ActType = Controls::label(this, QStringLiteral("ActType"), QStringLiteral("无"), {1700, 4440, 1200, 300});
    Controls::describeValue(ActType, QStringLiteral("折扣券级别"));
    Controls::label(this, QStringLiteral("Label9"), QStringLiteral("折扣券状态:"), {3000, 4440, 1300, 300});
    ActStatus = Controls::label(this, QStringLiteral("ActStatus"), QStringLiteral("-"), {4350, 4440, 1200, 300});
    Controls::describeValue(ActStatus, QStringLiteral("折扣券状态"));

    LevelSubmit = new QPushButton(QStringLiteral("立即升级"), this);
    Controls::place(LevelSubmit, QStringLiteral("LevelSubmit"), {1300, 5280, 1500, 480});
    LevelKf = new QPushButton(QStringLiteral("我再想想"), this);
    Controls::place(LevelKf, QStringLiteral("LevelKf"), {3200, 5280, 1500, 480});

    // The list is still empty here. load() fills it with this signal blocked and then calls the
    // handler itself.
    connect(LevelCombo, &QComboBox::currentIndexChanged, this, &FormLevelUp::onLevelSelected);
    connect(CouPon, &QLineEdit::textChanged, this, &FormLevelUp::onCouponEdited);
    connect(HowGet, &ClickableLabel::clicked, this, [this] {
        m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost()
                              + QLatin1String("/umc/helpcenter/detail/?id=150"),
                          m_context.settings.IEForce);
    });
    connect(CouPonHelp, &QToolButton::clicked, this, [this] {
        m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost()
                              + QLatin1String("/umc/helpcenter/detail/?id=151"),
                          m_context.settings.IEForce);
    });
    connect(LevelSubmit, &QPushButton::clicked, this, &FormLevelUp::onLevelSubmit);
    connect(LevelKf, &QPushButton::clicked, this, &FormLevelUp::onLevelKf);
}

FormLevelUp::Prices FormLevelUp::askPrices(int level)
{
    const QString reply = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/sys/levelinfo.asp"))
                                  + QLatin1String("?userid=") + m_context.session.SessionUserId
                                  + QLatin1String("&levelid=") + QString::number(level));
    // Both prices are in fen, and onLevelSelected checks each one before using it. The picture and
    // offer link may be empty.
    return {UpgradeOffer::toFen(tag(reply, "levelprice")), UpgradeOffer::toFen(tag(reply, "levelactprice")),
            tag(reply, "levelimg"), tag(reply, "levelactlink")};
}

void FormLevelUp::load()
{
    QPointer<FormLevelUp> alive(this);
    bool isNumber = false;
    // A level that is not a number is asked for as -1.
    const int level = m_context.session.AccountLevel.toInt(&isNumber);
    const QList<UpgradeOffer::Path> paths = UpgradeOffer::pathsFrom(m_context.session.AccountLevel);
    // When no path leads on from this level, nothing is asked for and the list stays empty.
    if (paths.isEmpty())
        return;
    m_current = askPrices(isNumber ? level : -1);
    if (!alive)
        return;
    {
        // The first addItem moves the index from -1 to 0 and would fire a price request for each
        // item added. Blocking the signal leaves a single request, made below.
        const QSignalBlocker quiet(LevelCombo);
        for (const UpgradeOffer::Path &path : paths)
            LevelCombo->addItem(path.caption, path.target);
    }
    onLevelSelected(0);
}

void FormLevelUp::onLevelSelected(int row)
{
    // -1 comes when the list has no current item.
    if (row < 0)
        return;
    QPointer<FormLevelUp> alive(this);
    const Prices target = askPrices(LevelCombo->itemData(row).toInt());
    // Another path chosen meanwhile has asked for its own prices.
    if (!alive || LevelCombo->currentIndex() != row)
        return;
    // A price that did not arrive leaves its label as it was.
    if (target.listFen && m_current.listFen) {
        // The path's cost is the target price less the current one. For example, 300000 fen
        // against 100000 gives 200000 fen. This difference is also the base for the coupon price
        // in checkCoupon.
        m_listDifference = *target.listFen - *m_current.listFen;
        LevelPrice->setText(UpgradeOffer::plainYuan(*m_listDifference));
    }
    // The offer price is computed separately and is not stored. A later coupon check works from
    // the list difference instead.
    if (target.offerFen && m_current.offerFen)
        LevelActPrice->setText(UpgradeOffer::plainYuan(*target.offerFen - *m_current.offerFen));
    // A new control for each picture: a slower picture of the last path is dropped with the old one.
    delete LevelDown;
    LevelDown = new Down(this);
    LevelDown->setObjectName(QStringLiteral("LevelDown"));
    connect(LevelDown, &Down::ShowPicReceived, this, &FormLevelUp::showPicture);
    // The old path's picture goes at once. With no picture address the label stays blank.
    LevelPicture->clear();
    if (!target.picture.isEmpty())
        LevelDown->AsyncPic(target.picture, QStringLiteral("ShowPic"));
    m_offerLink = target.offerLink;
    // A coupon checked for the previous path says nothing about this one, so its text and results
    // are cleared.
    resetCoupon(true);
}

void FormLevelUp::showPicture(const QByteArray &bytes)
{
    QBuffer probe;
    probe.setData(bytes);
    // The probe is only for detecting the format, since a GIF has to be played rather than shown
    // as one frame.
    if (QImageReader(&probe).format() == "gif") {
        // QMovie reads from its device while it plays. The buffer is therefore kept on the heap
        // and parented to the label, so it outlives this call.
        auto *buffer = new QBuffer(LevelPicture);
        buffer->setData(bytes);
        auto *movie = new QMovie(buffer, QByteArray(), LevelPicture);
        movie->setScaledSize(LevelPicture->size());
        LevelPicture->setMovie(movie);
        movie->start();
        return;
    }
    QPixmap picture;
    // Bytes that decode to no image leave the label blank, as onLevelSelected left it.
    if (picture.loadFromData(bytes))
        LevelPicture->setPixmap(picture);
}

void FormLevelUp::onPictureClicked()
{
    m_context.OpenUrl(m_offerLink, m_context.settings.IEForce);
}

QString FormLevelUp::couponText() const
{
    return CouPon->text();
}

void FormLevelUp::resetCoupon(bool clearText)
{
    if (clearText)
        CouPon->clear();
    // m_hinted marks the field as untouched, so onCouponLeft passes over it when it is empty.
    m_hinted = true;
    ActType->setText(QStringLiteral("无"));
    ActStatus->setText(QStringLiteral("-"));
}

void FormLevelUp::onCouponEdited(const QString &text)
{
    m_hinted = false;
    // Cleaned before its length counts, so a coupon pasted with blanks fits.
    const QString cleaned = UpgradeOffer::cleanCoupon(text).left(UpgradeOffer::CouponLength);
    if (cleaned != text) {
        CouPon->setText(cleaned); // comes back here with the cleaned text
        return;
    }
    // Only a complete code is checked with the service; shorter text waits until the field is
    // left.
    if (cleaned.size() == UpgradeOffer::CouponLength)
        checkCoupon();
}

void FormLevelUp::checkCoupon()
{
    QPointer<FormLevelUp> alive(this);
    const QString coupon = couponText();
    const int row = LevelCombo->currentIndex();
    const QString reply = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/soft/actcheck.asp"))
                                  + QLatin1String("?coupon=") + UrlEncode(coupon));
    // The coupon or the path changed meanwhile: the answer is about neither.
    if (!alive || couponText() != coupon || LevelCombo->currentIndex() != row)
        return;
    // Any answer without status 0 is a refusal. The service's msg is shown, and the type, state
    // and price stay as they were.
    if (!reply.contains(QLatin1String("<status>0</status>"))) {
        MessageBox::warning(this, tag(reply, "msg"));
        return;
    }
    // Each field is updated only when its tag came, so a missing one keeps its earlier text.
    if (const auto type = TagValue(reply, QStringLiteral("acttype")))
        ActType->setText(*type);
    if (const auto state = TagValue(reply, QStringLiteral("actstatus")))
        ActStatus->setText(*state);
    // The discount shown is the coupons' 70 % of the list price; what is charged is the service's.
    if (m_listDifference)
        LevelActPrice->setText(UpgradeOffer::plainYuan(UpgradeOffer::couponFen(*m_listDifference)));
}

void FormLevelUp::onCouponLeft()
{
    const int length = int(couponText().size());
    // A complete code is checked again, in case it was never checked or the path has changed
    // since.
    if (length == UpgradeOffer::CouponLength)
        return checkCoupon();
    // An empty field that was never touched needs no reset and no warning.
    if (length == 0 && m_hinted)
        return;
    // Any other case drops the coupon price and goes back to the list price. A field that was
    // emptied after being touched is reset silently; partial text is also warned about.
    LevelActPrice->setText(LevelPrice->text());
    resetCoupon(true);
    if (length != 0)
        MessageBox::warning(this, QStringLiteral("折扣券必须为16位代码!"));
}

bool FormLevelUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CouPon) {
        // A press means the agent has started on the field, so emptying it later still resets the
        // price.
        if (event->type() == QEvent::MouseButtonPress)
            m_hinted = false;
        else if (event->type() == QEvent::FocusOut)
            LeaveWork::run(static_cast<QFocusEvent *>(event), CouPon, [this] { onCouponLeft(); });
    }
    // The event is always passed on, so the field still gets its own handling.
    return QDialog::eventFilter(watched, event);
}

void FormLevelUp::onLevelSubmit()
{
    const int row = LevelCombo->currentIndex();
    if (row < 0)
        return;
    // The caption's two editions sit either side of "->". value() gives an empty string when a
    // side is missing.
    const QStringList editions = LevelCombo->itemText(row).split(QLatin1String("->"));
    // The amount asked about is the one on screen, so it can be the coupon estimate rather than a
    // service price.
    const QString question = QStringLiteral("您是否想要花费") + LevelActPrice->text() + QStringLiteral("元，从")
        + editions.value(0) + QStringLiteral("升级到") + editions.value(1) + QStringLiteral("！");
    QPointer<FormLevelUp> alive(this);
    if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"), question, MessageBox::YesNo)
            != MessageBox::Yes
        || !alive)
        return;

    // The payment page needs the browser signed in: it opens through the quick login.
    const Session &session = m_context.session;
    const QString payment = QLatin1String("/api/user/newup.asp?userid=") + session.SessionUserId
        + QLatin1String("&token=") + session.SessionToken + QLatin1String("&tolevel=")
        + QString::number(LevelCombo->itemData(row).toInt()) + QLatin1String("&coupon=") + UrlEncode(couponText());
    // The address carries the session token, and it opens with mode 1 rather than the IEForce
    // setting used for the help pages.
    m_context.OpenUrl(m_context.api.WebQuickLoginUrl(payment), 1);

    if (MessageBox::show(this, MessageBox::Question, QStringLiteral("询问"),
                         QStringLiteral("如已支付完成，点击确定重新登录后确定升级是否成功"), MessageBox::YesNo)
            != MessageBox::Yes
        || !alive)
        return;
    // The context is taken into a local before accept(), so the login dialog is reached without
    // reading a member of the closed dialog.
    AppContext &context = m_context;
    accept();
    context.windows->showLoginDialog();
}

void FormLevelUp::onLevelKf()
{
    QPointer<FormLevelUp> alive(this);
    const bool join =
        MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("首次参与Tovalu升级调查问卷即送抽奖机会！\r\n\r\n"
                                        "回答完毕请联系在线QQ客服领取，您是否要参加？"),
                         MessageBox::YesNo)
        == MessageBox::Yes;
    // Checked before m_context is read, since the dialog may be gone once the question returns.
    if (!alive)
        return;
    const QString survey = m_context.api.apiUrl(QStringLiteral("/api/sys/feedback.asp")) + QLatin1String("?userid=")
        + m_context.session.SessionUserId + QLatin1String("&isopen=");
    // Agreeing opens the survey in the browser. Declining tells the service with isopen=0, and the
    // reply is ignored.
    if (join)
        m_context.OpenUrl(survey + QLatin1String("1"), m_context.settings.IEForce);
    else
        HttpGet(survey + QLatin1String("0"));
    // Checked again after the request, because the dialog may have gone during it.
    if (alive)
        accept();
}
