#pragma once

#include <QDialog>

#include <optional>

class AppContext;
class ClickableLabel;
class Down;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "用户升级": sells the agent a higher account edition. It shows what a step
// costs (list and offer price as the difference to the current edition's),
// takes a discount coupon, and hands the payment to the service's payment
// page in the browser. The new edition is read at the next login.
class FormLevelUp : public QDialog
{
    Q_OBJECT

public:
    static inline const QString CouponHint = QStringLiteral("请输入16位折扣券代码");

    FormLevelUp(AppContext &context, QWidget *owner);

    // Reads the current edition's prices and offers the paths above it.
    void load();

    QComboBox *LevelCombo;
    QLabel *LevelPrice;
    QLabel *LevelActPrice;
    QLineEdit *CouPon;
    ClickableLabel *HowGet;
    QToolButton *CouPonHelp;
    QLabel *ActType;
    QLabel *ActStatus;
    QPushButton *LevelSubmit;
    QPushButton *LevelKf;
    // The picture area and the download control that fills it.
    ClickableLabel *LevelPicture;
    Down *LevelDown;

public slots:
    void onLevelSelected(int row);
    void onCouponEdited(const QString &text);
    void onCouponLeft();
    void onLevelSubmit();
    void onLevelKf();
    void onPictureClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Prices
    {
        std::optional<qint64> listFen;
        std::optional<qint64> offerFen;
        QString picture;
        QString offerLink;
    };
    Prices askPrices(int level);
    void checkCoupon();
    void resetCoupon(bool clearText);
    void showPicture(const QByteArray &bytes);
    QString couponText() const;

    AppContext &m_context;
    Prices m_current;
    // The list-price difference of the selected path, in fen, once known.
    std::optional<qint64> m_listDifference;
    QString m_offerLink;
    // The box shows its hint: nothing has been typed since it was reset.
    bool m_hinted = true;
};
