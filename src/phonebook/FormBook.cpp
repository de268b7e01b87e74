/*
 * Runs the phone book dialog: a two-column list of names and numbers loaded from pb.db in the
 * application folder, boxes for adding one entry, file import, and a context menu that deletes,
 * clears, or exchanges the whole book with the service. Every change stays in the list widget; the
 * file is written once, when the dialog finishes through done(), and never when it could not be
 * read at opening. A double-clicked number goes to the recharge frames and closes the dialog.
 */
#include "phonebook/FormBook.h"

#include "core/AppContext.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "phonebook/PhoneBookRules.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace {
constexpr int kWidth = 4500;
constexpr int kHeight = 5160;
constexpr int kListWidth = 4260;
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
const QString kBookPath = QStringLiteral("/api/user/phonebook.asp");

// Typed characters the number box refuses: anything printable but digits and "-".
bool refusedInNumber(const QKeyEvent *key)
{
    // Only printable characters count, so Backspace, arrows and shortcuts such as Ctrl+V, whose
    // text is empty or a control character, still reach the box; pasted text is left to the
    // cleaning on textChanged.
    for (const QChar c : key->text()) {
        if (c.isPrint() && !c.isDigit() && c != QLatin1Char('-'))
            return true;
    }
    return false;
}

void keepCleaned(QLineEdit *field, QString (*clean)(QString))
{
    // setText emits textChanged and comes back here, so only a change is written and the repeat
    // stops once cleaning leaves the text as it is.
    const QString cleaned = clean(field->text());
    if (cleaned != field->text())
        field->setText(cleaned);
}
} // namespace

void FormBook::showModal(AppContext &context, QWidget *parent, const QString &number)
{
    auto *book = new FormBook(context, parent);
    // The number is set before the loop starts, so the dialog opens with it filled in, already
    // passed through the number cleaning.
    book->Mobile->setText(number);
    NestedLoops::exec(book); // deletes the window when it closes
}

FormBook::FormBook(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormBook"), QStringLiteral("常用电话簿"), kWidth, kHeight);
    buildControls();
    connectControls();
    if (const auto book = PhoneBookFile::read(filePath())) {
        appendEntries(*book);
    } else {
        // Written back, the empty list would replace every number in the file.
        m_unreadable = true;
        MessageBox::warning(parent, QStringLiteral("号码簿 %1 无法读取,本次的修改不会保存")
                                        .arg(QDir::toNativeSeparators(filePath())));
    }
}

QString FormBook::filePath() const
{
    return QDir(m_context.appFolder()).filePath(QStringLiteral("pb.db"));
}

void FormBook::buildControls()
{
    ListView1 = new QTreeWidget(this);
    Controls::place(ListView1, QStringLiteral("ListView1"), {120, 120, kListWidth, 3840});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setHeaderLabels({QStringLiteral("客户名"), QStringLiteral("手机号")});
    // The widths come from the list's placed width, so this follows place(): a list 284 pixels
    // wide gives 114 to names and 142 to numbers.
    ListView1->setColumnWidth(0, qRound(ListView1->width() / 2.5));
    ListView1->setColumnWidth(1, ListView1->width() / 2);
    // Header clicks sort through sortByHeader only; the tree's own click sorting stays off.
    ListView1->header()->setSectionsClickable(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setAccessibleName(windowTitle());

    Controls::label(this, QStringLiteral("LabelAccount"), QStringLiteral("客户名:"), {120, 4125, 660, 300});
    Account = new QLineEdit(this);
    Controls::place(Account, QStringLiteral("Account"), {780, 4080, 1320, 330});
    Account->setMaxLength(PhoneBookRules::MaxNameLength);
    Account->setValidator(new GbkValidator(Account));
    Account->setToolTip(QStringLiteral("客户名"));
    Account->setAccessibleName(Account->toolTip());
    Controls::label(this, QStringLiteral("LabelMobile"), QStringLiteral("手机号:"), {2220, 4125, 660, 300});
    Mobile = new QLineEdit(this);
    Controls::place(Mobile, QStringLiteral("Mobile"), {2880, 4080, 1500, 330});
    Mobile->setMaxLength(PhoneBookRules::MaxNumberLength);
    Mobile->setToolTip(QStringLiteral("手机号"));
    Mobile->setAccessibleName(Mobile->toolTip());

    AddPhone = new QPushButton(QStringLiteral("添加"), this);
    Controls::place(AddPhone, QStringLiteral("AddPhone"), {780, 4560, 1320, 420});
    ImportPhone = new QPushButton(QStringLiteral("导入"), this);
    Controls::place(ImportPhone, QStringLiteral("ImportPhone"), {2880, 4560, 1500, 420});
    for (QPushButton *button : {AddPhone, ImportPhone}) {
        button->setAccessibleName(button->text());
        // With no button auto-default, Return in either box presses neither button.
        button->setAutoDefault(false);
    }

    mnuTable = new QMenu(this);
    mnuTable->setObjectName(QStringLiteral("mnuTable"));
    auto entry = [this](const char *name, const QString &caption) {
        QAction *action = mnuTable->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnuDel = entry("mnuDel", QStringLiteral("删除当前项"));
    mnuUpload = entry("mnuUpload", QStringLiteral("上传到云端"));
    mnuDown = entry("mnuDown", QStringLiteral("从云端下载"));
    mnuClear = entry("mnuClear", QStringLiteral("清空所有号码"));
}

void FormBook::connectControls()
{
    connect(Account, &QLineEdit::textChanged, this, [this] { keepCleaned(Account, PhoneBookRules::cleanName); });
    connect(Mobile, &QLineEdit::textChanged, this, [this] { keepCleaned(Mobile, PhoneBookRules::cleanNumber); });
    // The filter refuses keys before they reach the box; the textChanged cleaning catches text
    // that arrives otherwise.
    Mobile->installEventFilter(this);
    connect(AddPhone, &QPushButton::clicked, this, &FormBook::onAddPhone);
    connect(ImportPhone, &QPushButton::clicked, this, &FormBook::onImportPhone);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &FormBook::sortByHeader);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &FormBook::putNumber);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Items are enabled for the list as it is now, before the menu opens at the clicked
        // viewport point.
        updateMenu();
        mnuTable->popup(ListView1->viewport()->mapToGlobal(at));
    });
    connect(mnuDel, &QAction::triggered, this, &FormBook::onDelete);
    connect(mnuUpload, &QAction::triggered, this, &FormBook::onUpload);
    connect(mnuDown, &QAction::triggered, this, &FormBook::onDownload);
    connect(mnuClear, &QAction::triggered, this, &FormBook::onClear);
}

bool FormBook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Mobile && event->type() == QEvent::KeyPress && refusedInNumber(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

QList<PhoneEntry> FormBook::entries() const
{
    QList<PhoneEntry> list;
    // Rows are taken in their displayed order, so a sort the agent chose is the order that is
    // saved or uploaded.
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(row);
        list.append({item->text(0), item->text(1)});
    }
    return list;
}

void FormBook::appendEntries(const QList<PhoneEntry> &entries)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(entries.size());
    for (const PhoneEntry &entry : entries)
        items << new QTreeWidgetItem(QStringList{entry.name, entry.number});
    ListView1->addTopLevelItems(items);
    // A sort chosen by the agent stays on while entries come in.
    if (m_sortColumn >= 0)
        ListView1->sortItems(m_sortColumn, m_sortOrder);
}

void FormBook::sortByHeader(int column)
{
    // Ascending at the first click, then each click turns the order round.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The order flips even when another column is clicked: ascending by name, a click on the
    // number column sorts numbers descending.
    m_sortColumn = column;
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->sortItems(column, m_sortOrder);
}

void FormBook::onAddPhone()
{
    const QString name = Account->text();
    const QString number = Mobile->text();
    // Every check, including the entry limit from the current row count, lives in addRefusal; an
    // empty refusal lets the entry in.
    const QString refusal = PhoneBookRules::addRefusal(name, number, ListView1->topLevelItemCount());
    if (!refusal.isEmpty()) {
        MessageBox::warning(this, refusal);
        return;
    }
    appendEntries({{name, number}});
    // The boxes are emptied only after an add, so a refused entry can be corrected in place.
    Account->clear();
    Mobile->clear();
}

void FormBook::onImportPhone()
{
    MessageBox::information(this, QStringLiteral("导入号码文件格式必须为“客户名 号码”或“客户名,号码”的txt或csv文件\n"
                                                 "每行一条的格式，最多只能导入100条"));
    const QString path = NestedLoops::openFileName(
        this, QStringLiteral("选择一个号码文件导入"), m_context.appFolder(),
        QStringLiteral("所有文本文件 (*.txt *.csv);;All Files (*.*)"));
    if (!path.isEmpty())
        importFile(path);
}

void FormBook::importFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::show(this, MessageBox::Warning, QStringLiteral("错误"),
                         QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Whatever comes back as taken is appended before either error is shown, so a partly bad file
    // still adds those lines.
    const auto import = PhoneBookRules::importLines(file.readAll(), ListView1->topLevelItemCount());
    appendEntries(import.taken);
    if (!import.unreadableLines.isEmpty())
        MessageBox::show(this, MessageBox::Warning, QStringLiteral("错误"),
                         PhoneBookRules::unreadableLinesText(import.unreadableLines));
    if (import.formatError)
        MessageBox::show(this, MessageBox::Warning, QStringLiteral("错误"), QStringLiteral("导入文件格式错误，请检查"));
}

void FormBook::updateMenu()
{
    // Download stays on with an empty list, since it can fill one.
    const bool any = ListView1->topLevelItemCount() > 0;
    mnuDel->setEnabled(any);
    mnuUpload->setEnabled(any);
    mnuClear->setEnabled(any);
    mnuDown->setEnabled(true);
}

void FormBook::onDelete()
{
    // With no current item this deletes a null pointer, which does nothing.
    delete ListView1->currentItem();
}

void FormBook::onClear()
{
    if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("即将清空号码簿，是否立即执行？"), MessageBox::YesNo)
        == MessageBox::Yes)
        ListView1->clear();
}

QString FormBook::postBook(const QString &operation)
{
    const QString body = m_context.api.identityBody(ServiceApi::IdentityForm::LowerCase) + operation;
    return HttpPost(m_context.api.ApiHost(), kBookPath, kFormHeader, body);
}

void FormBook::onUpload()
{
    if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("当前云端号簿信息将被本地数据替换，是否覆盖？"), MessageBox::YesNo)
        != MessageBox::Yes)
        return;
    const QString text = PhoneBookText::compose(entries());
    QPointer<FormBook> alive(this);
    // The whole book goes as one URL-encoded field; the check after the post covers the dialog
    // being deleted while the request runs.
    const QString reply = postBook(QStringLiteral("&optype=2&opdata=") + UrlEncode(text));
    if (!alive)
        return;
    // The service's message is shown whatever the outcome.
    MessageBox::information(this, TagValue(reply, QStringLiteral("msg")).value_or(QString()));
}

void FormBook::onDownload()
{
    if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("当前本地号簿信息将被云端数据替换，是否覆盖？"), MessageBox::YesNo)
        != MessageBox::Yes)
        return;
    QPointer<FormBook> alive(this);
    const QString reply = postBook(QStringLiteral("&optype=1"));
    if (!alive)
        return;
    const QString msg = TagValue(reply, QStringLiteral("msg")).value_or(QString());
    // Only a book the service actually sent replaces the local one.
    if (TagValue(reply, QStringLiteral("status")) != QStringLiteral("0")) {
        MessageBox::failure(this, msg.isEmpty() ? QStringLiteral("号簿下载失败,请检查网络后重试") : msg);
        return;
    }
    // The local list is cleared only after success and replaced by the text in msg; it reaches
    // pb.db when the dialog closes.
    ListView1->clear();
    appendEntries(PhoneBookText::parse(msg));
    MessageBox::information(this, QStringLiteral("号簿下载成功!"));
}

void FormBook::putNumber(QTreeWidgetItem *item)
{
    const QString number = item->text(1);
    // accept() ends the modal loop and saves through done().
    hide();
    m_context.rechargeFrames->putPhoneNumber(number);
    accept();
}

void FormBook::done(int result)
{
    // Accept, reject and the close button all finish through here, so each of them saves.
    save();
    QDialog::done(result);
}

void FormBook::save()
{
    // m_saved keeps the write to one even if done runs twice.
    if (m_saved || m_unreadable)
        return;
    m_saved = true;
    // A failed write only warns; the dialog still closes.
    if (!PhoneBookFile::write(filePath(), entries()))
        MessageBox::warning(this, QStringLiteral("号码簿无法保存到 %1,本次的修改未能保存")
                                      .arg(QDir::toNativeSeparators(filePath())));
}
