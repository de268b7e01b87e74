/*
 * Builds and runs the modal settings dialog. A column of five page buttons on the left chooses
 * which of five same-sized frames at kPageArea is visible. Three frames are built here; the
 * security and print pages come from their own classes, and their inner controls are aliased into
 * this dialog's members. showModal creates the dialog, sets SafeFlag and calls load, which ticks
 * the boxes from the settings file and so fires their slots. apply copies some ticks into the
 * in-memory Settings and writes every control back to the file, while the skin list, translucency,
 * autostart and custom sound paths act at once in their own slots.
 */
#include "settings/FormConfig.h"

#include "core/AppContext.h"
#include "platform/Autostart.h"
#include "platform/SkinEngine.h"
#include "settings/PrintPage.h"
#include "settings/SecurityPage.h"
#include "settings/SoundPreview.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
// Dialog size in twips as passed to Controls::setUpForm; the bottom buttons at top 4620 with
// height 400 end at 5020, inside the 5300 height.
constexpr int kWidth = 7300;
constexpr int kHeight = 5300;
// Shared rectangle of all five page frames: it starts at x 1500, right of the page buttons that
// end at 120 + 1260 = 1380, and ends at 1500 + 5640 = 7140 within the 7300 width. The frames
// overlap completely, so showPage must hide all but one.
const QRect kPageArea{1500, 120, 5640, 4300};
// Vertical step between check box rows; each box is 300 high, leaving 60 between rows.
constexpr int kRow = 360;

// Places a 300-high check box on a page; the default left and width fill a row, and a narrower
// width leaves room for buttons to its right.
QCheckBox *checkBox(QWidget *page, const QString &name, const QString &caption, int top, int left = 240,
                    int width = 5000)
{
    auto *box = new QCheckBox(caption, page);
    Controls::place(box, name, {left, top, width, 300});
    return box;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QRect &twipsRect)
{
    auto *control = new QPushButton(caption, parent);
    Controls::place(control, name, twipsRect);
    return control;
}
} // namespace

// The default chooser runs the open-file dialog through NestedLoops; as a static std::function it
// can be swapped for every later dialog at once.
FormConfig::FileChooser FormConfig::chooseFile = [](QWidget *parent, const QString &caption, const QString &folder,
                                                    const QString &filters) {
    return NestedLoops::openFileName(parent, caption, folder, filters);
};

// Build order matters: the frames must exist before buildPageButtons, whose lambdas capture each
// frame pointer by value, and the aliases AutoLogin, ShopName, ShopContact and NoPreview must be
// taken from the pages before load and apply use them.
FormConfig::FormConfig(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_preview(new SoundPreview(context.settings, *context.sound, this))
{
    // Also gives the dialog the object name that showModal's NestedLoops::isOpen check looks for.
    Controls::setUpForm(this, QStringLiteral("FormConfig"), QStringLiteral("系统设置"), kWidth, kHeight);
    setModal(true);
    Controls::centreOnScreen(this);

    buildBasicPage();
    FrameSafe = new SecurityPage(context, this);
    Controls::place(FrameSafe, QStringLiteral("FrameSafe"), kPageArea);
    // Connected here so that changing the security page's box enables Apply like the boxes built
    // in this file.
    AutoLogin = FrameSafe->AutoLogin;
    connect(AutoLogin, &QCheckBox::toggled, this, &FormConfig::enableApply);
    buildPopPage();
    buildSurfacePage();
    FramePrint = new PrintPage(context, this);
    Controls::place(FramePrint, QStringLiteral("FramePrint"), kPageArea);
    ShopName = FramePrint->ShopName;
    ShopContact = FramePrint->ShopContact;
    NoPreview = FramePrint->NoPreview;
    buildPageButtons();
    buildBottomButtons();
    // Child frames start out visible; this call hides every frame except the basic one.
    showPage(FrameBasic);
}

FormConfig::~FormConfig()
{
    // Stops the preview when the dialog is destroyed without passing through done.
    m_preview->stop();
}

void FormConfig::showModal(AppContext &context, QWidget *owner, bool securityPage)
{
    // Its load may wait for the service: a second click meanwhile opens nothing.
    if (NestedLoops::isOpen(QStringLiteral("FormConfig")))
        return;
    // Held by QPointer: load can tick AutoStart, whose slot may show a message box, and the dialog
    // can be destroyed during that nested loop, so it is executed only if it still exists.
    QPointer<FormConfig> dialog = new FormConfig(context, owner);
    // Must be set before load, which reads it to open the security page and then clears it.
    dialog->SafeFlag = securityPage ? 1 : 0;
    dialog->load();
    if (dialog)
        NestedLoops::exec(dialog);
}

QGroupBox *FormConfig::page(const QString &name, const QString &caption)
{
    auto *frame = new QGroupBox(caption, this);
    Controls::place(frame, name, kPageArea);
    return frame;
}

void FormConfig::buildPageButtons()
{
    // The reference member lets the loop assign each new button straight into the dialog's own
    // field, e.g. Basic, from one table of name, caption and target frame.
    const struct
    {
        QPushButton *&button;
        const char *name;
        QString caption;
        QWidget *page;
    } pages[] = {
        {Basic, "Basic", QStringLiteral("基本设置"), FrameBasic},
        {Safe, "Safe", QStringLiteral("安全设置"), FrameSafe},
        {Pop, "Pop", QStringLiteral("推广设置"), FramePop},
        {Surface, "Surface", QStringLiteral("界面设置"), FrameSurface},
        {PrintSet, "PrintSet", QStringLiteral("打印设置"), FramePrint},
    };
    // Buttons are 420 high and placed 540 apart: tops 200, 740, 1280, 1820 and 2360, so the fifth
    // ends at 2780.
    int top = 200;
    for (const auto &entry : pages) {
        entry.button = button(this, QLatin1String(entry.name), entry.caption, {120, top, 1260, 420});
        // Captures the frame pointer by value, which is why every frame must be built before this
        // loop.
        connect(entry.button, &QPushButton::clicked, this, [this, page = entry.page] { showPage(page); });
        top += 540;
    }
    // The promotions this page would configure are not offered: its page stays closed.
    Pop->setEnabled(false);
}

void FormConfig::buildBasicPage()
{
    FrameBasic = page(QStringLiteral("FrameBasic"), QStringLiteral("基本设置"));
    int top = 360;
    AutoStart = checkBox(FrameBasic, QStringLiteral("AutoStart"), QStringLiteral("开机时自动启动Tovalu"), top);
    ShowPrice = checkBox(FrameBasic, QStringLiteral("ShowPrice"), QStringLiteral("默认隐藏充值进价"), top += kRow);
    PopMsg = checkBox(FrameBasic, QStringLiteral("PopMsg"), QStringLiteral("新消息气泡提示"), top += kRow);
    // Stays disabled, though load still ticks it from the settings file and apply writes it back.
    PopMsg->setEnabled(false);
    // Narrowed to 3000 so the folder and play buttons fit at x 3300 and 3690 on the same row.
    PlaySound = checkBox(FrameBasic, QStringLiteral("PlaySound"), QStringLiteral("订单成功或失败声音提示"),
                         top += kRow, 240, 3000);
    Folder = Controls::pictureButton(FrameBasic, QStringLiteral("Folder"), QStringLiteral(":/pictures/sound-folder.svg"),
                                     QStringLiteral("自定义声音"), {3300, top, 330, 300});
    Play = Controls::pictureButton(FrameBasic, QStringLiteral("Play"), QStringLiteral(":/pictures/sound-play.svg"),
                                   QStringLiteral("播放试听"), {3690, top, 330, 300});
    for (QToolButton *sound : {Folder, Play}) {
        sound->setAccessibleName(sound->toolTip());
        sound->setCursor(Qt::PointingHandCursor);
    }
    IEForce = checkBox(FrameBasic, QStringLiteral("IEForce"), QStringLiteral("强制使用IE打开TovaluWEB版"), top += kRow);
    BigNum = checkBox(FrameBasic, QStringLiteral("BigNum"), QStringLiteral("号码输入时浮动大字体"), top += kRow);
    SePriceAdd = checkBox(FrameBasic, QStringLiteral("SePriceAdd"),
                          QStringLiteral("30元面值以下话费订单默认售价加1元"), top += kRow);
    AutoUpdate = checkBox(FrameBasic, QStringLiteral("AutoUpdate"), QStringLiteral("有新测试版本时提示更新"),
                          top += kRow, 240, 3000);
    // Placed 30 higher and 360 tall so it centres on the 300-high AutoUpdate row.
    CheckUp = button(FrameBasic, QStringLiteral("CheckUp"), QStringLiteral("检查更新"), {3300, top - 30, 1200, 360});

    // AutoStart acts on the system at once through onAutoStart; IEForce, BigNum and SePriceAdd
    // have no connection, so toggling only them leaves Apply disabled.
    connect(AutoStart, &QCheckBox::toggled, this, &FormConfig::onAutoStart);
    for (QCheckBox *box : {ShowPrice, PopMsg, PlaySound, AutoUpdate})
        connect(box, &QCheckBox::toggled, this, &FormConfig::enableApply);
    connect(Folder, &QToolButton::clicked, this, &FormConfig::onFolder);
    connect(Play, &QToolButton::clicked, m_preview, &SoundPreview::play);
    connect(CheckUp, &QPushButton::clicked, this, &FormConfig::onCheckUp);
}

void FormConfig::buildPopPage()
{
    FramePop = page(QStringLiteral("FramePop"), QStringLiteral("推广设置"));
    int top = 360;
    AutoSms = checkBox(FramePop, QStringLiteral("AutoSms"), QStringLiteral("话费订单成功后自动短信关怀用户"), top);
    AutoQZone = checkBox(FramePop, QStringLiteral("AutoQZone"), QStringLiteral("订单成功后自动分享到QQ空间"), top += kRow);
    AutoWeibo = checkBox(FramePop, QStringLiteral("AutoWeibo"), QStringLiteral("订单成功后自动分享到新浪微博"),
                         top += kRow);
    for (QCheckBox *box : {AutoSms, AutoQZone, AutoWeibo})
        connect(box, &QCheckBox::toggled, this, &FormConfig::enableApply);
}

void FormConfig::buildSurfacePage()
{
    FrameSurface = page(QStringLiteral("FrameSurface"), QStringLiteral("界面设置"));
    Aero = checkBox(FrameSurface, QStringLiteral("Aero"), QStringLiteral("窗体标题半透明"), 360);
    Controls::label(FrameSurface, QStringLiteral("LabelSkin"), QStringLiteral("皮肤名称:"), {240, 780, 1000, 300});
    SkinName = Controls::label(FrameSurface, QStringLiteral("SkinName"), QString(), {1260, 780, 2400, 300});
    Controls::setTextLook(SkinName, Qt::red);
    SkinList = new QListWidget(FrameSurface);
    Controls::place(SkinList, QStringLiteral("SkinList"), {240, 1140, 3000, 2900});
    SkinList->setToolTip(QStringLiteral("皮肤"));
    SkinList->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(Aero, &QCheckBox::toggled, this, &FormConfig::onAero);
    // Selecting a row attaches the skin immediately, and load's setCurrentRow fires this as well.
    connect(SkinList, &QListWidget::itemSelectionChanged, this, &FormConfig::onSkinSelected);
}

void FormConfig::buildBottomButtons()
{
    ConfirmButton = button(this, QStringLiteral("ConfirmButton"), QStringLiteral("确定"), {3660, 4620, 1080, 400});
    CanCelButton = button(this, QStringLiteral("CanCelButton"), QStringLiteral("取消"), {4860, 4620, 1080, 400});
    ApplyButton = button(this, QStringLiteral("ApplyButton"), QStringLiteral("应用"), {6060, 4620, 1080, 400});
    ApplyButton->setEnabled(false);
    connect(ConfirmButton, &QPushButton::clicked, this, &FormConfig::onConfirm);
    connect(CanCelButton, &QPushButton::clicked, this, &FormConfig::reject);
    connect(ApplyButton, &QPushButton::clicked, this, &FormConfig::apply);
}

// Each frame's visibility comes from a comparison with shown, so a pointer that is none of the
// five hides them all. The security and print pages refill their live data every time they are
// shown.
void FormConfig::showPage(QWidget *shown)
{
    for (QWidget *frame : {static_cast<QWidget *>(FrameBasic), static_cast<QWidget *>(FrameSafe),
                           static_cast<QWidget *>(FramePop), static_cast<QWidget *>(FrameSurface),
                           static_cast<QWidget *>(FramePrint)})
        frame->setVisible(frame == shown);
    if (shown == FrameSafe)
        FrameSafe->fill();
    else if (shown == FramePrint)
        FramePrint->fill();
}

void FormConfig::load()
{
    const Settings &settings = m_context.settings;
    // Ticking a box here is a change like the agent's click: its action runs.
    const auto loadBox = [&settings](QCheckBox *box, const char *key) {
        // ReadIniInt yields an optional; only 0 or 1 change the box, so a missing key or any other
        // value keeps the box unticked as built. For example, AutoStart stored as 1 calls
        // autostart->add through onAutoStart, and any connected box enables Apply.
        if (const auto value = settings.ReadIniInt(QLatin1String(key)); value == 0 || value == 1)
            box->setChecked(*value == 1);
    };
    loadBox(AutoStart, IniKey::AutoStart);
    loadBox(ShowPrice, IniKey::ShowPrice);
    loadBox(PopMsg, IniKey::PopMsg);
    loadBox(PlaySound, IniKey::PlaySound);
    loadBox(IEForce, IniKey::IEForce);
    loadBox(BigNum, IniKey::BigNum);
    loadBox(SePriceAdd, IniKey::SePriceAdd);
    loadBox(AutoUpdate, IniKey::AutoUpdate);
    loadBox(AutoLogin, IniKey::AutoLogin);
    loadBox(AutoSms, IniKey::AutoSms);
    loadBox(AutoQZone, IniKey::AutoQZone);
    loadBox(AutoWeibo, IniKey::AutoWeibo);
    loadBox(Aero, IniKey::Aero);
    ShopName->setText(settings.ReadIni(QLatin1String(IniKey::ShopName)));
    ShopContact->setText(settings.ReadIni(QLatin1String(IniKey::ShopContact)));
    loadBox(NoPreview, IniKey::NoPreview);

    SkinList->clear();
    // Every file in the skin folder is listed, hidden and system files included, in the order the
    // directory returns them; SkinIndex is a row in this list.
    const QStringList skins = QDir(m_context.skinFolder())
                                  .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    SkinList->addItems(skins);
    // A stored index is used only if it names an existing row, e.g. 3 needs at least four files;
    // setting the row fires onSkinSelected, which attaches that skin.
    if (const auto index = settings.ReadIniInt(QLatin1String(IniKey::SkinIndex)); index && *index >= 0
        && *index < SkinList->count())
        SkinList->setCurrentRow(*index);

    // The security page button works only with a logged-in session.
    Safe->setEnabled(m_context.session.loggedIn());
    if (SafeFlag == 1) {
        SafeFlag = 0;
        showPage(FrameSafe);
    }
}

void FormConfig::enableApply()
{
    ApplyButton->setEnabled(true);
}

// Returns the selected row, or -1 when nothing is selected.
int FormConfig::selectedSkin() const
{
    const QModelIndexList selected = SkinList->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void FormConfig::apply()
{
    // Disabled first, so later toggles enable it again for the next apply.
    ApplyButton->setEnabled(false);

    Settings &settings = m_context.settings;
    // HidePrice takes ShowPrice's tick. Only these five flags go into the in-memory settings; the
    // other controls are only written to the file.
    settings.HidePrice = ShowPrice->isChecked() ? 1 : 0;
    settings.PlaySound = PlaySound->isChecked() ? 1 : 0;
    settings.IEForce = IEForce->isChecked() ? 1 : 0;
    settings.BigNum = BigNum->isChecked() ? 1 : 0;
    settings.SePriceAdd = SePriceAdd->isChecked() ? 1 : 0;
    // Called after the flags above are set, so the recharge frames see the new values.
    m_context.rechargeFrames->followSettings();

    const auto writeBox = [&settings](const char *key, const QCheckBox *box) {
        settings.WriteIni(QLatin1String(key), box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    };
    writeBox(IniKey::AutoStart, AutoStart);
    writeBox(IniKey::ShowPrice, ShowPrice);
    writeBox(IniKey::PopMsg, PopMsg);
    writeBox(IniKey::PlaySound, PlaySound);
    writeBox(IniKey::IEForce, IEForce);
    writeBox(IniKey::BigNum, BigNum);
    writeBox(IniKey::SePriceAdd, SePriceAdd);
    writeBox(IniKey::AutoUpdate, AutoUpdate);
    writeBox(IniKey::AutoLogin, AutoLogin);
    writeBox(IniKey::AutoSms, AutoSms);
    writeBox(IniKey::AutoQZone, AutoQZone);
    writeBox(IniKey::AutoWeibo, AutoWeibo);
    writeBox(IniKey::Aero, Aero);
    // With no selection, SkinIndex is written as -1 and SkinName as an empty string.
    const int skin = selectedSkin();
    settings.WriteIni(QLatin1String(IniKey::SkinIndex), QString::number(skin));
    settings.WriteIni(QLatin1String(IniKey::SkinName), skin < 0 ? QString() : SkinList->item(skin)->text());
    settings.WriteIni(QLatin1String(IniKey::ShopName), ShopName->text());
    settings.WriteIni(QLatin1String(IniKey::ShopContact), ShopContact->text());
    writeBox(IniKey::NoPreview, NoPreview);
}

void FormConfig::onConfirm()
{
    // apply calls into other parts of the client; accept runs only if this dialog still exists
    // afterwards.
    QPointer<FormConfig> alive(this);
    apply();
    if (alive)
        accept();
}

// Confirm, Cancel and the title bar's close button all end in done, so the preview is stopped on
// every close.
void FormConfig::done(int result)
{
    // A preview still waiting for its second sound ends with the dialog.
    m_preview->stop();
    QDialog::done(result);
}

void FormConfig::onAutoStart(bool ticked)
{
    // When adding fails, unticking the box fires toggled(false) and runs this slot again, so
    // remove is called and Apply is enabled by that inner call before this one returns.
    if (ticked) {
        if (!m_context.autostart->add()) {
            MessageBox::failure(this, QStringLiteral("添加开机启动失败，可能被360等防火墙阻止！"));
            AutoStart->setChecked(false);
            return;
        }
    } else {
        m_context.autostart->remove();
    }
    enableApply();
}

QString FormConfig::skinDisplayName(const QString &fileName)
{
    // Shipped skins are numbered files: "115.she" matches i = 0 and gives the first name, and
    // "122.she" gives the eighth; any other file, such as "123.she", gives an empty string.
    static const char *const names[] = {"DOGMAX", "OFFICE", "TOY", "LONGHORN", "ASUS", "CHINA", "QQ2009", "ENJOY"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (fileName == QStringLiteral("%1.she").arg(115 + i))
            return QLatin1String(names[i]);
    }
    return QString();
}

void FormConfig::onSkinSelected()
{
    const int index = selectedSkin();
    // Ignores an empty selection, as when load clears the list, and rows with empty text.
    if (index < 0 || SkinList->item(index)->text().isEmpty())
        return;
    const QString file = SkinList->item(index)->text();
    // A skin added by hand has no display name: the label keeps the last one.
    if (const QString name = skinDisplayName(file); !name.isEmpty())
        SkinName->setText(name);
    // The skin is attached at once from the skin folder; apply only records the choice.
    m_context.skin->attach(QDir(m_context.skinFolder()).filePath(file));
}

void FormConfig::onAero(bool ticked)
{
    // Translucency changes at once; the setting itself is stored only by apply.
    m_context.skin->setAero(ticked);
    enableApply();
}

void FormConfig::onFolder()
{
    // Each filter shows its patterns once; the file dialog reads them from the brackets.
    const QString filters = QStringLiteral("所有音频文件 (*.wav *.mp3 *.wma);;All Files (*)");
    // Two dialogs in turn: first the success sound, then the failure sound. If the dialog is
    // destroyed while the first is open, nothing more is done.
    QPointer<FormConfig> alive(this);
    const QString success =
        chooseFile(this, QStringLiteral("选择一个声音文件作为订单成功提示音"), m_context.appFolder(), filters);
    if (!alive)
        return;
    const QString failure =
        chooseFile(this, QStringLiteral("选择一个声音文件作为订单失败提示音"), m_context.appFolder(), filters);
    // Both paths are written to the file at once, not through Apply; a cancelled choice writes an
    // empty path.
    m_context.settings.WriteIni(QLatin1String(IniKey::SucSound), success);
    m_context.settings.WriteIni(QLatin1String(IniKey::FailSound), failure);
}

void FormConfig::onCheckUp()
{
    QPointer<FormConfig> alive(this);
    // The check may run a nested loop; the no-update message appears only when it returns 0 and
    // this dialog still exists.
    const int found = m_context.updateCheck->CheckForUpdate(1);
    if (alive && found == 0)
        MessageBox::information(this, QStringLiteral("当前版本已经是最新版本了!"));
}
