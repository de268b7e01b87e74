/*
 * Drives a product list, its detail button, area list, amount box and price label through
 * ItemService fetches. fillProducts, choose and loadAreas each note a fill counter or the current
 * product before fetching. They drop the reply if the list was refilled, the product changed or
 * the object went away meanwhile. choose applies the detail and then selects and prices the first
 * amount. Focus reaching the area list by user action reloads the areas through LeaveWork.
 */
#include "recharge/ProductChoice.h"

#include "core/AppContext.h"
#include "core/Money.h"
#include "recharge/AmountBox.h"
#include "recharge/CatalogueFailure.h"
#include "recharge/ItemService.h"
#include "recharge/PriceLabel.h"
#include "ui/LeaveWork.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

ProductChoice::ProductChoice(AppContext &context, const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_c(controls)
{
    connect(m_c.detail, &QToolButton::clicked, this, [this] {
        // With no link yet, the detail button does nothing.
        if (!m_link.isEmpty())
            m_context.OpenUrl(m_link, m_context.settings.IEForce);
    });
    connect(m_c.amount, &QComboBox::activated, this, &ProductChoice::showAmountPrice);
    connect(m_c.amount, &QComboBox::editTextChanged, this, &ProductChoice::onAmountEdited);
    connect(m_c.area, &QComboBox::activated, this, [this] { m_c.area->setToolTip(m_c.area->currentText()); });
    // The filter catches FocusIn on the area list for eventFilter.
    m_c.area->installEventFilter(this);
}

bool ProductChoice::fillProducts(const QString &url)
{
    QPointer<QComboBox> products(m_c.products);
    // Each call takes a new number, so a later call makes any earlier fill stale.
    const quint64 fill = ++m_fillsAsked;
    const SessionKey session = m_context.session.key();
    const ItemService::ProductList list = ItemService::fetchProducts(url);
    // Another list asked for meanwhile (another QQ type, all games) is the one chosen now.
    if (!products || fill != m_fillsAsked)
        return false;
    // An empty list leaves the combo empty, and the failure, if any, is told below.
    products->clear();
    for (const ItemService::Entry &entry : list.entries)
        products->addItem(entry.text, entry.id);
    CatalogueFailure::told(m_context, products->window(), session, list.outcome, CatalogueFailure::ProductsUnreachable);
    // Checked again after told, so a fill started while told ran makes this call report false.
    return products && fill == m_fillsAsked;
}

// The product a reply was asked for is still the one chosen: the list was
// neither refilled nor moved to another product meanwhile.
bool ProductChoice::stillChosen(const QVariant &product, const QString &text) const
{
    // Both data and text must match, so two entries with the same id but different text count as
    // different products.
    return m_c.products->currentData() == product && m_c.products->currentText() == text;
}

void ProductChoice::choose(const std::function<void()> &beforeAmounts)
{
    QPointer<ProductChoice> alive(this);
    const QVariant product = m_c.products->currentData();
    const QString text = m_c.products->currentText();
    const ItemService::ProductDetail detail = ItemService::fetchProductDetail(m_context.api, product.toInt());
    // Another product chosen meanwhile has asked for its own detail.
    if (!alive || !stillChosen(product, text))
        return;

    // The optional fields replace old values only when present; an absent desc, link or price
    // keeps the previous one.
    if (detail.desc) {
        m_c.detail->setToolTip(*detail.desc);
        m_c.detail->setAccessibleDescription(*detail.desc);
    }
    if (detail.link)
        m_link = *detail.link;
    if (detail.inprice)
        m_c.amount->setUnitPrice(*detail.inprice);
    m_c.amount->setLocked(detail.lockamount);

    m_c.area->clear();
    if (!detail.hasarea) {
        // Products without areas get the NoArea entry with data 0, and the list is locked.
        m_c.area->addItem(NoArea, 0);
        m_c.area->setCurrentIndex(0);
        m_c.area->setEnabled(false);
    } else {
        // The list is enabled first, so the test below turns on visibility alone.
        m_c.area->setEnabled(true);
        // Taking the focus loads the areas; a hidden or disabled list cannot take it.
        if (m_c.area->isEnabled() && m_c.area->isVisibleTo(m_c.area->window())) {
            // The areas are loaded directly. The later setFocus uses OtherFocusReason, which
            // eventFilter ignores, so they are not loaded twice.
            loadAreas();
            // loadAreas fetched too, so the product is checked again before the focus moves.
            if (!alive || !stillChosen(product, text))
                return;
            m_c.area->setFocus(Qt::OtherFocusReason);
        }
    }

    m_c.amount->clear();
    m_c.amount->addItems(detail.rightvalue);
    // beforeAmounts sees the new amounts before the first one is selected and priced.
    if (beforeAmounts)
        beforeAmounts();
    if (m_c.amount->count() > 0) {
        // setCurrentIndex does not emit activated, so the price is shown directly.
        m_c.amount->setCurrentIndex(0);
        showAmountPrice();
    }
    m_c.area->setToolTip(QString());
}

void ProductChoice::loadAreas()
{
    QPointer<ProductChoice> alive(this);
    const QVariant product = m_c.products->currentData();
    const QString text = m_c.products->currentText();
    // Clearing before the fetch keeps the old product's areas from staying visible while the reply
    // is awaited.
    m_c.area->clear();
    const QList<ItemService::Entry> entries = ItemService::fetchAreas(m_context.api, product.toInt());
    if (!alive || !stillChosen(product, text))
        return;
    QComboBox *area = m_c.area;
    area->clear();
    for (const ItemService::Entry &entry : entries)
        area->addItem(entry.text, entry.id);
    // No area is preselected, so the user must pick one.
    area->setCurrentIndex(-1);
}

void ProductChoice::showAmountPrice()
{
    const Money unit = Money::fromText(m_c.amount->unitPrice());
    bool amountIsNumber = false;
    // The amount must be a whole number; text such as "50.5" fails, and the price stays as it was.
    const qint64 amount = m_c.amount->currentText().toLongLong(&amountIsNumber);
    if (unit.isNumber() && amountIsNumber)
        m_c.price->showPrice((unit * amount).toText(3));
}

void ProductChoice::onAmountEdited(const QString &text)
{
    showAmountPrice();
    if (text.startsWith(QLatin1Char('0')))
        m_c.amount->setEditText(text.mid(1));
}

// The agent reaching the area list (mouse or keyboard) loads it afresh.
bool ProductChoice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_c.area && event->type() == QEvent::FocusIn) {
        const auto *focus = static_cast<QFocusEvent *>(event);
        // The OtherFocusReason focus set by choose is skipped, because choose has already loaded
        // the areas.
        if (focus->reason() != Qt::OtherFocusReason)
            LeaveWork::run(focus, m_c.area, [this] { loadAreas(); });
    }
    // The event is not consumed, so the area list still takes the focus.
    return QObject::eventFilter(watched, event);
}
