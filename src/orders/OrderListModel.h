#pragma once

#include "core/OrderRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>

#include <array>
#include <span>

// The rows of the order list, newest submissions on top. Each row holds the
// texts of its eight cells; the first, the order number, is the row's key.
class OrderListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { OrderId, Account, Product, FaceValue, Status, Time, TranId, FailReason, ColumnCount };
    using Row = std::array<QString, ColumnCount>;

    inline static const QColor AccountColour{59, 105, 155};
    inline static const QColor ProductColour{255, 102, 0};

    using QAbstractTableModel::QAbstractTableModel;

    // A row of a list reply from the record's fields, one per column: the
    // status code read as its text ("" for an unknown code), the time as the
    // list shows it.
    static Row rowFromFields(std::span<const QStringView, ColumnCount> fields);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QString &cell(int row, Column column) const { return m_rows[row][column]; }
    void setCell(int row, Column column, const QString &text);
    // The row as an order: the eight list fields, the time as the list shows it.
    OrderRecord record(int row) const;

    // The first row with this order number, or -1.
    int findOrder(const QString &orderId) const;
    // Order numbers of the rows still pending, top to bottom, each once.
    QStringList pendingOrders() const;

    void replaceAll(QList<Row> rows);
    // Replaces the rows with those of a load, but the rows of these orders
    // that the load does not hold stay on top, in their order: a load cannot
    // know an order submitted after it was asked. An order it does hold has
    // the load's row.
    void replaceKeeping(QList<Row> rows, const QSet<QString> &keep);
    void insertTop(const Row &row);
    void removeOrder(int row);

private:
    QList<Row> m_rows;
};
