#pragma once

#include <QTreeView>

// The report view of the order list: one selected row at a time, headers
// that do nothing when clicked. It tells about the pointer and the right
// button; the order list decides what they do.
class OrderListView : public QTreeView
{
    Q_OBJECT

public:
    explicit OrderListView(QWidget *parent = nullptr);

    // The selected row, or -1.
    int selectedRow() const;

signals:
    // The pointer is over this row (-1: over no row).
    void pointerOverRow(int row);
    // The right button went down (after it selected the row under it).
    void rightButtonPressed(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
