#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class AppContext;
class QCheckBox;
class QComboBox;
class SmsCodeRow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The offline hosting window "离线托管": the agent picks one of the Taobao
// shops bound in the portal, sets the watch keyword and five options, and
// starts or stops the service's hosting of that shop with the transaction
// password; below, the hosting records of the last seven days.
class FormOffline : public QDialog
{
    Q_OBJECT

public:
    static inline const QString NoShop = QStringLiteral("您尚未绑定店铺");
    static inline const QString SessionEnded = QStringLiteral("登录已失效");
    static inline const QString LoginQuestion = QStringLiteral("登录已失效,是否重新登录?");
    static inline const QString StartCaption = QStringLiteral("启动托管");
    static inline const QString StopCaption = QStringLiteral("停止托管");

    FormOffline(AppContext &context, QWidget *mainWindow);

    // Opens the window modally, centred on the screen. When the service says
    // the session has ended, the window stays closed and the login is offered.
    static void open(AppContext &context, QWidget *mainWindow);

    QComboBox *Offlist;
    QPushButton *Command1;
    QLabel *OffStatus;
    QLabel *StartTime;
    QLineEdit *MainKey;
    std::array<QCheckBox *, 5> Check;
    QLineEdit *PassWord;
    QPushButton *CommandOK;
    QLabel *SmsLabel;
    QLineEdit *SmsText;
    QPushButton *SmsCommand;
    QGroupBox *FrameRecords;
    QTreeWidget *ListView1;
    QToolButton *PicRefresh;
    QPushButton *Command2;

    // The identifiers of the listed shops, in the order of Offlist.
    const QStringList &shopIds() const { return m_shopIds; }
    // The service refused the session: it has ended.
    bool sessionEnded() const { return m_sessionEnded; }
    // True while a start or stop request waits for the service.
    bool switching() const { return m_switching; }

public slots:
    void onCommandOK();
    void loadRecords();
    // Asks the service for the shops again while none is bound.
    void refreshShops();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void createColumns();
    void load();
    void fillShops(const QString &reply);
    QString requestState();
    bool checkFields();

    AppContext &m_context;
    SmsCodeRow *m_sms = nullptr;
    QStringList m_shopIds;
    bool m_switching = false;
    bool m_refreshing = false;
    bool m_sessionEnded = false;
};
