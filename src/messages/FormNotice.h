#pragma once

#include <QDialog>

class AppContext;
class ClickableLabel;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The notice window "系统公告": the operator's notices and the maintenance
// bulletins as the two lists of an accordion. It fades in when it opens,
// reads both lists once it is opaque, and fades out from wherever it is when
// the agent closes it; a close by the program is immediate.
class FormNotice : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FadeStep = 5;
    static inline const QString NoticeJumpLink = QStringLiteral("/umc/notice/?id=");

    FormNotice(AppContext &context, QWidget *mainWindow);

    // Opens the window modally beside the main window.
    static void open(AppContext &context, QWidget *mainWindow);

    QPushButton *Command1;
    ClickableLabel *Picture1;
    QTreeWidget *ListView1;
    QPushButton *Command2;
    ClickableLabel *Picture2;
    QTreeWidget *ListView2;
    QLabel *ItemOK;
    QTimer *Timer1;

    // The fade: the opacity reached (0 to 255) and the step of each tick.
    int opacity() const { return m_opacity; }
    int fadeStep() const { return m_step; }
    bool listsLoaded() const { return m_loaded; }

public slots:
    void onTimer1();
    void showNotices();
    void showBulletins();
    // The agent's Escape closes as the close box does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void placeBeside(QWidget *mainWindow);
    void createColumns();
    void loadLists();
    void openNotice();
    void showReason(QTreeWidgetItem *item, bool withPrefix);

    AppContext &m_context;
    int m_opacity = FadeStep;
    int m_step = FadeStep;
    bool m_loaded = false;
    bool m_bulletinsAnswered = false;
    bool m_fadedOut = false;
};
