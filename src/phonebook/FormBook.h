#pragma once

#include "phonebook/PhoneBookFile.h"

#include <QDialog>

class AppContext;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "常用电话簿": the agent's regular customers, read from pb.db when the window
// opens and written back when it closes, however it closes; a pb.db that
// exists but cannot be read is never written, and the agent is told so. A double click on
// an entry puts its number into the phone-credit form.
class FormBook : public QDialog
{
    Q_OBJECT

public:
    // Shows the phone book modally with `number` in the number box ("" = none).
    static void showModal(AppContext &context, QWidget *parent, const QString &number);

    FormBook(AppContext &context, QWidget *parent);

    QString filePath() const;
    QList<PhoneEntry> entries() const;

    QTreeWidget *ListView1;
    QLineEdit *Account;
    QLineEdit *Mobile;
    QPushButton *AddPhone;
    QPushButton *ImportPhone;
    QMenu *mnuTable;
    QAction *mnuDel;
    QAction *mnuUpload;
    QAction *mnuDown;
    QAction *mnuClear;

public slots:
    void onAddPhone();
    void onImportPhone();
    // Imports one file, as after the file was chosen.
    void importFile(const QString &path);
    void onDelete();
    void onClear();
    void onUpload();
    void onDownload();
    // The context menu's entries enabled for the list as it is.
    void updateMenu();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void appendEntries(const QList<PhoneEntry> &entries);
    void sortByHeader(int column);
    void putNumber(QTreeWidgetItem *item);
    QString postBook(const QString &operation);
    void save();

    AppContext &m_context;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_saved = false;
    // pb.db exists but could not be read: it is never written.
    bool m_unreadable = false;
};
