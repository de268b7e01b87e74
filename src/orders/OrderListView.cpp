/*
 * Sets up the order list's view as a flat table with one whole selected row at a time and headers
 * that ignore clicks, then turns mouse presses and moves into the view's signals. Both handlers
 * let the base view run first, so a right press has already selected the row under it when
 * rightButtonPressed is emitted.
 */
#include "orders/OrderListView.h"

#include "ui/AppFont.h"

#include <QHeaderView>
#include <QMouseEvent>

OrderListView::OrderListView(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(QStringLiteral("订单列表"));
    // The list was designed in 宋体 9 pt; elsewhere the CJK font's digits are
    // wider, and at 8 pt they are as wide as designed.
    if (!designedFont()) {
        QFont smaller;
        smaller.setPointSize(8);
        setFont(smaller);
    }
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setMouseTracking(true);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

int OrderListView::selectedRow() const
{
    // Before a model is set there is no selection model, and the view then reports no selection.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OrderListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed(event->globalPosition().toPoint());
}

void OrderListView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    // Mouse tracking, switched on in the constructor, delivers moves with no button held, so this
    // fires on every move, often repeating the same row.
    const QModelIndex under = indexAt(event->position().toPoint());
    emit pointerOverRow(under.isValid() ? under.row() : -1);
}
