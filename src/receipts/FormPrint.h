#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QPrinter;
class QTimer;
struct OrderRecord;

// "打印小票(双击窗体打印)": the receipt of one recharge, laid out at the size of
// the paper (2745 × 3240 twips, about 48 × 57 mm for 58 mm receipt paper).
// Loading it warns when the system default printer is not the one chosen in
// the settings and puts in the shop's header and footer; a double click, or
// with NoPreview the timer, prints it on the default printer.
class FormPrint : public QDialog
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 2745;
    static constexpr int HeightTwips = 3240;

    // The receipt of an order of the list, shown modally (or printed at once
    // and closed with NoPreview).
    static void printOrder(AppContext &context, QWidget *parent, const OrderRecord &order);
    // The settings' test print: the sample values, without showing them.
    static void testPrint(AppContext &context, QWidget *parent);

    FormPrint(AppContext &context, QWidget *parent);

    // Puts in product, number, amount (+ " 元") and the time as "mm/dd hh:nn".
    void fill(const OrderRecord &order);

    // Prints on the system default printer; a failure is shown under "失败".
    bool printReceipt();
    // Draws the receipt at its physical size as the only page of `printer`.
    bool render(QPrinter &printer) const;

    QLabel *PrintShop;
    QLabel *PrintItem;
    QLabel *PrintNum;
    QLabel *PrintAmount;
    QLabel *PrintDate;
    QLabel *PrintContact;
    QLabel *PrintTVL;
    // Below the paper, not printed: the caption's instruction, read whole
    // whatever the window manager does to the caption.
    QLabel *PrintHint;
    static inline const QString PrintHintText = QStringLiteral("双击窗体打印");
    QTimer *Timer1;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildControls();
    void load();
    // A shop name too long for the paper at the header's size is drawn smaller, never cut.
    void fitHeader();
    void onTimer1();

    AppContext &m_context;
    // The receipt at the size of the paper, in the middle of the window.
    QWidget *m_paper;
};
