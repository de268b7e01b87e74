#pragma once

#include <QDialog>

#include <functional>

class AppContext;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class PrintPage;
class QToolButton;
class SecurityPage;
class SoundPreview;

// The settings dialog "系统设置": five pages behind the page buttons of its
// left column, and Confirm, Cancel and Apply below. It loads every setting
// from config.ini; Apply writes them all back and hands the flags the running
// client keeps in memory to it. Starting at logon, the skin, translucency and
// the custom order sounds take effect the moment they are changed.
class FormConfig : public QDialog
{
    Q_OBJECT

public:
    // The open-file dialog for the custom sounds: caption, starting folder and
    // filters; returns the chosen path or "" when cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                                              const QString &filters)>;
    static FileChooser chooseFile;

    explicit FormConfig(AppContext &context, QWidget *parent = nullptr);
    ~FormConfig() override;

    // Opens the dialog modally; securityPage opens it on the security page.
    static void showModal(AppContext &context, QWidget *owner, bool securityPage);

    // 1: the load opens the security page (and resets it to 0).
    qint16 SafeFlag = 0;
    // Reads every setting into the controls; each box loaded ticked does what
    // its click does. Called once, before the dialog is shown.
    void load();

    QPushButton *Basic;
    QPushButton *Safe;
    QPushButton *Pop;
    QPushButton *Surface;
    QPushButton *PrintSet;
    QGroupBox *FrameBasic;
    SecurityPage *FrameSafe;
    QGroupBox *FramePop;
    QGroupBox *FrameSurface;
    PrintPage *FramePrint;

    QCheckBox *AutoStart;
    QCheckBox *ShowPrice;
    QCheckBox *PopMsg;
    QCheckBox *PlaySound;
    QCheckBox *IEForce;
    QCheckBox *BigNum;
    QCheckBox *SePriceAdd;
    QCheckBox *AutoUpdate;
    QToolButton *Folder;
    QToolButton *Play;
    QPushButton *CheckUp;
    QCheckBox *AutoLogin; // on the security page
    QCheckBox *AutoSms;
    QCheckBox *AutoQZone;
    QCheckBox *AutoWeibo;
    QCheckBox *Aero;
    QListWidget *SkinList;
    QLabel *SkinName;
    QLineEdit *ShopName; // on the print page
    QLineEdit *ShopContact;
    QCheckBox *NoPreview;

    QPushButton *ConfirmButton;
    QPushButton *CanCelButton;
    QPushButton *ApplyButton;

    SoundPreview *preview() const { return m_preview; }

    // The display name of a shipped skin file, "" for any other file.
    static QString skinDisplayName(const QString &fileName);

public slots:
    void showPage(QWidget *page);
    void apply();
    void onConfirm();
    void onAutoStart(bool ticked);
    void onSkinSelected();
    void onAero(bool ticked);
    void onFolder();
    void onCheckUp();

public:
    void done(int result) override;

private:
    void buildPageButtons();
    void buildBasicPage();
    void buildPopPage();
    void buildSurfacePage();
    void buildBottomButtons();
    QGroupBox *page(const QString &name, const QString &caption);
    int selectedSkin() const;
    void enableApply();

    AppContext &m_context;
    SoundPreview *m_preview;
};
