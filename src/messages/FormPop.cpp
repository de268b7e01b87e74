/*
 * Shows a promotional picture in a dialog at the bottom-right corner of the primary screen's work
 * area. The constructor places the window and fetches the reply that names the picture and the
 * click target. The picture itself is downloaded through Down, whose ShowPicReceived signal feeds
 * showPicture. A click opens the target, if the reply gave one, and closes the window.
 */
#include "messages/FormPop.h"

#include "core/AppContext.h"
#include "net/Down.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMovie>
#include <QPointer>
#include <QScreen>

namespace {
constexpr int kWidth = 4260;
constexpr int kHeight = 2820;
constexpr int kScreenMargin = 20;
} // namespace

FormPop::FormPop(AppContext &context, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_down(new Down(this))
{
    Controls::setUpForm(this, QStringLiteral("FormPop"), QStringLiteral("Marbel活动"), kWidth, kHeight);
    ucAniGIF1 = Controls::link(this, QStringLiteral("ucAniGIF1"), QString(), {0, 0, kWidth, kHeight});
    ucAniGIF1->setAlignment(Qt::AlignCenter);
    ucAniGIF1->setCursor(Qt::PointingHandCursor);
    ucAniGIF1->setAccessibleName(windowTitle());
    connect(ucAniGIF1, &ClickableLabel::clicked, this, &FormPop::onPictureClicked);
    connect(m_down, &Down::ShowPicReceived, this, &FormPop::showPicture);
    placeAtScreenCorner();
    load();
}

void FormPop::open(AppContext &context, QWidget *mainWindow)
{
    auto *form = new FormPop(context, mainWindow);
    NestedLoops::exec(form);
}

void FormPop::placeAtScreenCorner()
{
    // Without a primary screen the window stays where Qt puts it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // Uses at least the widget size, in case the frame geometry is smaller than the client area.
    // The right and bottom edges then sit 20 twips inside the work area.
    const QSize frame = frameGeometry().size().expandedTo(size());
    move(work.right() + 1 - twips(kScreenMargin) - frame.width(),
         work.bottom() + 1 - twips(kScreenMargin) - frame.height());
}

void FormPop::load()
{
    QPointer<FormPop> alive(this);
    const QString reply = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/sys/popwindow.asp")));
    // Returns early if the window was deleted while the request was awaited.
    if (!alive)
        return;
    // A missing "clickurl" leaves the click target empty. The click then only closes the window.
    m_clickUrl = TagValue(reply, QStringLiteral("clickurl")).value_or(QString());
    const QString pictureUrl = TagValue(reply, QStringLiteral("imgurl")).value_or(QString());
    // Without an "imgurl" nothing is downloaded and the label stays empty.
    if (!pictureUrl.isEmpty())
        m_down->AsyncPic(pictureUrl, QStringLiteral("ShowPic"));
}

void FormPop::showPicture(const QByteArray &bytes)
{
    // Probes a separate read-only buffer first. Bytes that do not decode as an image return early
    // and leave any current animation playing.
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    if (QImageReader(&probe).read().isNull())
        return;
    // The buffer and movie are parented to the window. The old movie is deleted only once its
    // replacement exists.
    auto *buffer = new QBuffer(this);
    buffer->setData(bytes);
    auto *movie = new QMovie(buffer, QByteArray(), this);
    delete m_movie;
    m_movie = movie;
    ucAniGIF1->setMovie(m_movie);
    m_movie->start();
}

void FormPop::onPictureClicked()
{
    // Without an offer there is nothing to open; the click only closes.
    if (!m_clickUrl.isEmpty())
        m_context.OpenUrl(m_clickUrl, m_context.settings.IEForce);
    close();
}
