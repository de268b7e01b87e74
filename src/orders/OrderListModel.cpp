/*
 * Holds the order list as a flat table model: each Row keeps ColumnCount display texts in column
 * order, with status and time already converted, and record() turns a row back into an
 * OrderRecord. Each mutator brackets its change with the matching model signals (reset, insert,
 * remove or dataChanged), so attached views stay in step.
 */
#include "orders/OrderListModel.h"

#include "core/ListTime.h"
#include "orders/OrderStatus.h"


namespace {

const QString kCaptions[OrderListModel::ColumnCount] = {
    QStringLiteral("客户订单"), QStringLiteral("帐号"), QStringLiteral("类型"),     QStringLiteral("面值"),
    QStringLiteral("状态"),     QStringLiteral("时间"), QStringLiteral("系统订单"), QStringLiteral("失败原因"),
};

} // namespace

// The status code becomes its text and the service time its month-day form; every other field is
// copied as it is.
OrderListModel::Row OrderListModel::rowFromFields(std::span<const QStringView, ColumnCount> fields)
{
    Row row;
    for (int column = 0; column < ColumnCount; ++column) {
        switch (column) {
        case Status:
            row[column] = OrderStatus::text(fields[column]);
            break;
        case Time:
            row[column] = ListTime::monthDayTime(fields[column]);
            break;
        default:
            row[column] = fields[column].toString();
        }
    }
    return row;
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows, so the view sees a flat list.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OrderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const QString &text = m_rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    // A text longer than its column (a game account) ends in "…": the tool tip shows it whole.
    case Qt::ToolTipRole:
        return text;
    case Qt::ForegroundRole:
        switch (index.column()) {
        case Account:
            return AccountColour;
        case Product:
            return ProductColour;
        case Status:
            // Only a status that OrderStatus::colour knows gets its colour; any other falls back
            // to the view's default.
            if (const QColor colour = OrderStatus::colour(text); colour.isValid())
                return colour;
            return {};
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return kCaptions[section];
    return {};
}

// row must be a valid index, as findOrder returns it; it is not checked here. An unchanged text
// emits nothing.
void OrderListModel::setCell(int row, Column column, const QString &text)
{
    if (m_rows[row][column] == text)
        return;
    m_rows[row][column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}

OrderRecord OrderListModel::record(int row) const
{
    const Row &cells = m_rows[row];
    OrderRecord order;
    order.orderid = cells[OrderId];
    order.account = cells[Account];
    order.operators = cells[Product];
    order.parvalue = cells[FaceValue];
    // The status text is turned back into its code, but addtime stays the shown month-day text,
    // not the service's full time.
    order.ostatus = OrderStatus::code(cells[Status]);
    order.addtime = cells[Time];
    order.tranid = cells[TranId];
    order.faildesc = cells[FailReason];
    return order;
}

int OrderListModel::findOrder(const QString &orderId) const
{
    // Linear scan; the first row with the ID wins, -1 when none has it.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row][OrderId] == orderId)
            return row;
    }
    return -1;
}

QStringList OrderListModel::pendingOrders() const
{
    QStringList orders;
    QSet<QString> seen;
    for (const Row &row : m_rows) {
        // An order ID listed on two rows is returned once, at its first place.
        if (OrderStatus::isPending(row[Status]) && !seen.contains(row[OrderId])) {
            seen.insert(row[OrderId]);
            orders.append(row[OrderId]);
        }
    }
    return orders;
}

void OrderListModel::replaceAll(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void OrderListModel::replaceKeeping(QList<Row> rows, const QSet<QString> &keep)
{
    // Kept rows come first, in their present order, then the loaded ones: list [A, B] with keep
    // {A} and loaded [B, C] gives [A, B, C]; if the load holds A, only its row stands.
    QSet<QString> loaded;
    for (const Row &row : rows)
        loaded.insert(row[OrderId]);
    QList<Row> kept;
    for (const Row &row : std::as_const(m_rows)) {
        if (keep.contains(row[OrderId]) && !loaded.contains(row[OrderId]))
            kept.append(row);
    }
    kept.append(std::move(rows));
    replaceAll(std::move(kept));
}

void OrderListModel::insertTop(const Row &row)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(row);
    endInsertRows();
}

void OrderListModel::removeOrder(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}
