#pragma once

#include <QGroupBox>

class AppContext;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The print page "打印设置" of the settings dialog: the receipt's header and
// footer texts and printing without preview (saved with the dialog's other
// settings), and the printer list, on which a double click makes a printer
// the default for receipts, with a test print and a link to buy a printer.
class PrintPage : public QGroupBox
{
    Q_OBJECT

public:
    // The list's only entry when the system has no printer.
    static inline const QString NoPrinter = QStringLiteral("未检测到打印设备");

    PrintPage(AppContext &context, QWidget *parent);

    // Lists the printers, the system default first and selected.
    void fill();

    QLineEdit *ShopName;
    QLineEdit *ShopContact;
    QCheckBox *NoPreview;
    QListWidget *PrinterList;
    QPushButton *TestPrint;
    QPushButton *Command4;

public slots:
    void onChoose(QListWidgetItem *item);
    void onTestPrint();
    void onCommand4();

private:
    AppContext &m_context;
};
