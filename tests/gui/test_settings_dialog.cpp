// The settings dialog: what it loads, what Apply writes and hands to the
// running client, and what takes effect at once.

#include "GuiFixture.h"

#include "app/FormMain.h"
#include "app/SkinFolder.h"
#include "platform/DefaultPrinter.h"
#include "settings/FormConfig.h"
#include "settings/PrintPage.h"
#include "settings/SecurityPage.h"
#include "settings/SoundPreview.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Stands in for the context's sound player. It keeps every source it is asked to play, in call
// order, and counts stops, so the preview tests can compare exactly what was played and check that
// closing the dialog silenced it.
struct RecordingSound final : SoundPlayer
{
    QStringList played;
    // Only ever grows; closingDuringThePreviewSilencesIt samples it before the close and checks
    // that it grew, so stops from earlier in the test do not matter.
    int stops = 0;
    void play(const QString &source) override { played << source; }
    void stop() override { ++stops; }
};

// Boxes of the dialog by name, with their key and whether a click enables Apply.
const char *const kBoxes[] = {"AutoStart", "ShowPrice", "PopMsg",    "PlaySound", "IEForce", "BigNum",   "SePriceAdd",
                              "AutoUpdate", "AutoLogin", "AutoSms", "AutoQZone", "AutoWeibo", "Aero", "NoPreview"};

// The system's printers as the print page finds them; a choice is recorded.
struct ListedPrinters final : DefaultPrinter
{
    // Returned by current() as the system default. An empty or blank value here models a system
    // with no default. setCurrent replaces it only while accepts is true.
    QString entry;
    QStringList printers;
    // When false, setCurrent still records the choice but leaves entry as it was and returns
    // false, so the dialog sees the system refuse the new default.
    bool accepts = true;
    // Every name passed to setCurrent, accepted or refused, in call order.
    QStringList chosen;

    QString current() const override { return entry; }
    QStringList installed() const override { return printers; }
    bool setCurrent(const QString &choice) override
    {
        chosen << choice;
        if (accepts)
            entry = choice;
        return accepts;
    }
};

using Flag = qint16 Settings::*;

// Maps a box name to the Settings member that Apply is expected to hand to the running client.
// Boxes without such a member return nullptr and are checked only in the ini file. ShowPrice maps
// to HidePrice, and the test expects that member to be 1 exactly when the ShowPrice box was
// ticked.
Flag flagOf(const QString &key)
{
    if (key == QLatin1String("ShowPrice"))
        return &Settings::HidePrice;
    if (key == QLatin1String("PlaySound"))
        return &Settings::PlaySound;
    if (key == QLatin1String("IEForce"))
        return &Settings::IEForce;
    if (key == QLatin1String("BigNum"))
        return &Settings::BigNum;
    if (key == QLatin1String("SePriceAdd"))
        return &Settings::SePriceAdd;
    return nullptr;
}

// Counts how often the recharge frames are told to follow the applied settings.
struct AppliedCount : StandIn<RechargeFrames>
{
    using StandIn::StandIn;
    // Apply is expected to call this exactly once, and Cancel never.
    void followSettings() override { ++count; }
    int count = 0;
};
} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // Owns the context that the dialog reads and writes. It is reset only after the dialog and the
    // counter are gone, because both were constructed on this context.
    std::unique_ptr<ClientFolder> m_folder;
    // The QPointer becomes null when the dialog is destroyed. cleanup's delete therefore does
    // nothing after a test, such as pagesAndTheSecurityPage, has already deleted the dialog
    // itself.
    QPointer<FormConfig> m_dialog;
    std::unique_ptr<AppliedCount> m_applied;

    // SafeFlag is set before load because load consumes it. With the flag set,
    // pagesAndTheSecurityPage expects the security frame to be shown and SafeFlag to be back at 0.
    // m_dialog is overwritten, so a test opening a second dialog must delete the first one
    // beforehand.
    FormConfig &open(bool securityPage = false)
    {
        m_dialog = new FormConfig(m_folder->context);
        m_dialog->SafeFlag = securityPage ? 1 : 0;
        m_dialog->load();
        m_dialog->show();
        return *m_dialog;
    }
    // Looks the box up by object name and returns null for an unknown name. The tests dereference
    // the result, so every name in kBoxes must be an object name in the dialog.
    QCheckBox *box(const QString &name) { return m_dialog->findChild<QCheckBox *>(name); }
    // The static casts hold only because init installed exactly these two types into the context.
    RecordingSound &sound() { return static_cast<RecordingSound &>(*m_folder->context.sound); }
    ListedPrinters &printers() { return static_cast<ListedPrinters &>(*m_folder->context.printer); }
    // Joins each recorded box as "title|text", so that a whole sequence of boxes can be checked
    // with one QCOMPARE.
    QStringList messages()
    {
        QStringList texts;
        for (const auto &record : MessageBox::records())
            texts << record.title + QLatin1Char('|') + record.text;
        return texts;
    }
    // Returns -1 when the file is not listed; passing -1 to setCurrentRow leaves no row selected.
    int rowOf(const QString &file)
    {
        const auto found = m_dialog->SkinList->findItems(file, Qt::MatchExactly);
        return found.isEmpty() ? -1 : m_dialog->SkinList->row(found.first());
    }

private slots:
    // In scripted mode, message boxes are recorded rather than waited on, which is what messages()
    // and MessageBox::records() read back.
    void initTestCase() { MessageBox::setScripted(true); }

    void init()
    {
        MessageBox::clearRecords();
        m_folder = std::make_unique<ClientFolder>();
        m_folder->context.sound = std::make_unique<RecordingSound>();
        m_folder->context.printer = std::make_unique<ListedPrinters>();
        m_applied = std::make_unique<AppliedCount>(m_folder->context.rechargeFrames);
    }

    void cleanup()
    {
        delete m_dialog;
        m_applied.reset();
        m_folder.reset();
    }

    // Gives one row per box. A click on any box in the enabling list turns Apply on. IEForce,
    // BigNum, SePriceAdd and NoPreview are the boxes whose click leaves Apply off.
    void applyWritesEveryBoxAndHandsTheFlagsOver_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<bool>("enablesApply");
        const QStringList enabling = {"AutoStart", "ShowPrice", "PopMsg",  "PlaySound", "AutoUpdate",
                                      "AutoLogin", "AutoSms",   "AutoQZone", "AutoWeibo", "Aero"};
        for (const char *name : kBoxes)
            QTest::newRow(name) << QString::fromLatin1(name) << enabling.contains(QLatin1String(name));
    }
    // Ticks one box, types a shop name and calls apply() directly, whether or not the click
    // enabled Apply. Every box key must then read "1" for the ticked box and "0" for all the
    // others. No skin folder is installed here, so the skin index is written as "-1" and the skin
    // name as empty.
    void applyWritesEveryBoxAndHandsTheFlagsOver()
    {
        QFETCH(QString, ticked);
        QFETCH(bool, enablesApply);
        FormConfig &dialog = open();
        QVERIFY(!dialog.ApplyButton->isEnabled());

        box(ticked)->setChecked(true);
        QCOMPARE(dialog.ApplyButton->isEnabled(), enablesApply);
        dialog.ShopName->setText(QStringLiteral("小店"));
        dialog.apply();

        // Apply disables itself again and notifies the recharge frames exactly once per call.
        QVERIFY(!dialog.ApplyButton->isEnabled());
        QCOMPARE(m_applied->count, 1);
        const Settings &settings = m_folder->context.settings;
        for (const char *name : kBoxes) {
            const QString key = QLatin1String(name);
            QCOMPARE(m_folder->get(name), key == ticked ? QStringLiteral("1") : QStringLiteral("0"));
            if (auto flag = flagOf(key))
                QCOMPARE(settings.*flag, qint16(key == ticked ? 1 : 0));
        }
        QCOMPARE(m_folder->get(IniKey::SkinIndex), QStringLiteral("-1"));
        QCOMPARE(m_folder->get(IniKey::SkinName), QString());
        QCOMPARE(m_folder->get(IniKey::ShopName), QStringLiteral("小店"));
    }

    // BigNum is a box whose click leaves Apply disabled. Confirm must therefore write the settings
    // whatever the state of Apply, and then hide the dialog.
    void confirmAppliesAndCloses()
    {
        FormConfig &dialog = open();
        box(QStringLiteral("BigNum"))->setChecked(true);
        dialog.ConfirmButton->click();
        QCOMPARE(m_folder->get(IniKey::BigNum), QStringLiteral("1"));
        QCOMPARE(m_folder->context.settings.BigNum, qint16(1));
        QVERIFY(!dialog.isVisible());
    }

    // A box loaded ticked from the ini file must have the same side effects as a click. AutoStart
    // registers one more time, Aero turns translucency on, and ShowPrice enables Apply while
    // IEForce does not. In the last row, ShowPrice is stored as "7", which is neither 0 nor 1, so
    // it changes nothing.
    void aBoxLoadedTickedDoesWhatItsClickDoes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("enablesApply");
        QTest::addColumn<int>("autostartAdds");
        QTest::addColumn<bool>("aero");
        QTest::newRow("AutoStart registers again") << "AutoStart" << true << 1 << false;
        QTest::newRow("Aero turns translucency on") << "Aero" << true << 0 << true;
        QTest::newRow("ShowPrice enables Apply") << "ShowPrice" << true << 0 << false;
        QTest::newRow("IEForce does not") << "IEForce" << false << 0 << false;
        QTest::newRow("a value that is not 0 or 1 leaves the box") << "" << false << 0 << false;
    }
    void aBoxLoadedTickedDoesWhatItsClickDoes()
    {
        QFETCH(QString, key);
        QFETCH(bool, enablesApply);
        QFETCH(int, autostartAdds);
        QFETCH(bool, aero);
        // An empty key selects the row that stores "7" under ShowPrice. That row checks that no
        // box is touched and that Apply stays off.
        if (key.isEmpty())
            m_folder->set(IniKey::ShowPrice, QStringLiteral("7"));
        else
            m_folder->set(key.toLatin1().constData(), QStringLiteral("1"));
        FormConfig &dialog = open();
        QCOMPARE(dialog.ApplyButton->isEnabled(), enablesApply);
        QCOMPARE(m_folder->autostart().adds, autostartAdds);
        QCOMPARE(m_folder->skin().aero, aero);
        if (!key.isEmpty())
            QVERIFY(box(key)->isChecked());
        // Loading must not show any message when every side effect succeeds.
        QVERIFY(MessageBox::records().isEmpty());
    }

    // With registration refused, loading AutoStart=1 shows a single failure box and unticks the
    // box. The following Apply then writes "0" rather than the loaded "1".
    void aRefusedAutostartIsReportedAndUnticked()
    {
        m_folder->autostart().allowed = false;
        m_folder->set(IniKey::AutoStart, QStringLiteral("1"));
        FormConfig &dialog = open();
        QCOMPARE(messages(), QStringList{QStringLiteral("失败|添加开机启动失败，可能被360等防火墙阻止！")});
        QVERIFY(!dialog.AutoStart->isChecked());
        dialog.apply();
        QCOMPARE(m_folder->get(IniKey::AutoStart), QStringLiteral("0"));
    }

    // Registering autostart, translucency and attaching a skin all happen as soon as the control
    // changes, not at Apply. Cancel undoes none of them, writes nothing to the ini file and never
    // notifies the recharge frames.
    void cancelKeepsWhatTookEffectAtOnce()
    {
        // Fills the context's skin folder, which the dialog's skin list reads when it loads.
        SkinFolder::install(m_folder->context.skinFolder());
        m_folder->set(IniKey::SkinName, QStringLiteral("115.she"));
        FormConfig &dialog = open();
        dialog.AutoStart->setChecked(true);
        dialog.Aero->setChecked(true);
        dialog.SkinList->setCurrentRow(rowOf(QStringLiteral("120.she")));
        dialog.CanCelButton->click();

        QVERIFY(m_folder->autostart().registered);
        QVERIFY(m_folder->skin().aero);
        QCOMPARE(m_folder->skin().attached.last(), QDir(m_folder->context.skinFolder()).filePath(QStringLiteral("120.she")));
        // Nothing else reached config.ini: the next start uses the saved skin.
        QCOMPARE(m_folder->get(IniKey::SkinName), QStringLiteral("115.she"));
        QCOMPARE(m_folder->get(IniKey::Aero), QString());
        QCOMPARE(m_folder->get(IniKey::AutoStart), QString());
        QCOMPARE(m_applied->count, 0);
    }

    // Row i pairs the file named 115+i with names[i]. For example, i=3 gives "118.she" with
    // "LONGHORN", which the next test relies on.
    void skinsShowTheirNamesAndApplyAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        const char *const names[] = {"DOGMAX", "OFFICE", "TOY", "LONGHORN", "ASUS", "CHINA", "QQ2009", "ENJOY"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(names[i]) << QStringLiteral("%1.she").arg(115 + i) << QString::fromLatin1(names[i]);
    }
    // Selecting a skin attaches it at once and shows its name, but Apply stays disabled. Only an
    // explicit apply() writes the file name and its row index.
    void skinsShowTheirNamesAndApplyAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        SkinFolder::install(m_folder->context.skinFolder());
        FormConfig &dialog = open();
        QCOMPARE(dialog.SkinList->count(), 8);
        dialog.SkinList->setCurrentRow(rowOf(file));
        QCOMPARE(dialog.SkinName->text(), name);
        QCOMPARE(m_folder->skin().attached.last(), QDir(m_folder->context.skinFolder()).filePath(file));
        QVERIFY(!dialog.ApplyButton->isEnabled());
        dialog.apply();
        QCOMPARE(m_folder->get(IniKey::SkinName), file);
        // The saved index is the list row, which follows the file system's order, not 115+i.
        QCOMPARE(m_folder->get(IniKey::SkinIndex), QString::number(rowOf(file)));
    }

    // Adds an empty file so that the list holds nine entries. SkinIndex is computed from the same
    // unsorted directory listing the dialog uses, so it points at "118.she". Loading attaches that
    // skin once. Selecting the added file attaches it but leaves the label on the previous skin's
    // name.
    void theSavedSkinIsSelectedAgainAndAHandAddedOneKeepsTheLabel()
    {
        SkinFolder::install(m_folder->context.skinFolder());
        QFile added(QDir(m_folder->context.skinFolder()).filePath(QStringLiteral("mine.she")));
        QVERIFY(added.open(QIODevice::WriteOnly));
        added.close();
        // The list keeps the file system's order.
        const QStringList files =
            QDir(m_folder->context.skinFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        m_folder->set(IniKey::SkinIndex, QString::number(files.indexOf(QStringLiteral("118.she"))));
        // Cleared so that the size check after open counts only the attach done by load.
        m_folder->skin().attached.clear();
        FormConfig &dialog = open();
        QCOMPARE(dialog.SkinList->count(), 9);
        QCOMPARE(dialog.SkinName->text(), QStringLiteral("LONGHORN"));
        QCOMPARE(m_folder->skin().attached.size(), 1);

        dialog.SkinList->setCurrentRow(rowOf(QStringLiteral("mine.she")));
        QCOMPARE(dialog.SkinName->text(), QStringLiteral("LONGHORN"));
        QCOMPARE(m_folder->skin().attached.last(), added.fileName());
    }

    // An empty answer models the file chooser being cancelled.
    void customSoundsAreWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        QTest::newRow("both chosen") << "/snd/ok.wav" << "/snd/bad.mp3";
        QTest::newRow("both cancelled") << "" << "";
        QTest::newRow("second cancelled") << "/snd/ok.wav" << "";
    }
    // One click on Folder asks twice, first for the success sound and then for the failure sound,
    // each time starting in the application folder. Each answer is written at once, an empty one
    // included, overwriting the old path, and Apply stays disabled.
    void customSoundsAreWrittenAtOnce()
    {
        QFETCH(QString, success);
        QFETCH(QString, failure);
        m_folder->set(IniKey::SucSound, QStringLiteral("/old/ok.wav"));
        m_folder->set(IniKey::FailSound, QStringLiteral("/old/bad.wav"));
        QStringList asked;
        QStringList answers = {success, failure};
        // chooseFile is a static hook shared with every later test, so the original is kept and
        // put back right after the click.
        const FormConfig::FileChooser original = FormConfig::chooseFile;
        FormConfig::chooseFile = [&](QWidget *, const QString &caption, const QString &folder, const QString &) {
            asked << caption + QLatin1Char('|') + folder;
            return answers.takeFirst();
        };
        FormConfig &dialog = open();
        dialog.Folder->click();
        FormConfig::chooseFile = original;

        const QString folder = m_folder->context.appFolder();
        QCOMPARE(asked, (QStringList{QStringLiteral("选择一个声音文件作为订单成功提示音|") + folder,
                                     QStringLiteral("选择一个声音文件作为订单失败提示音|") + folder}));
        QCOMPARE(m_folder->get(IniKey::SucSound), success);
        QCOMPARE(m_folder->get(IniKey::FailSound), failure);
        QVERIFY(!dialog.ApplyButton->isEnabled());
    }

    // The preview plays the custom pair only when both paths are set. Otherwise it plays both
    // built-in sounds, as the row with a single custom sound shows.
    void previewPlaysThePairThreeSecondsApart_data()
    {
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("custom pair") << "/snd/ok.wav" << "/snd/bad.wav" << QStringList{"/snd/ok.wav", "/snd/bad.wav"};
        QTest::newRow("built-in pair") << "" << "" << QStringList{SoundPreview::BuiltInSuccess, SoundPreview::BuiltInFailure};
        QTest::newRow("one custom sound is not a pair")
            << "/snd/ok.wav" << "" << QStringList{SoundPreview::BuiltInSuccess, SoundPreview::BuiltInFailure};
    }
    // The first sound plays on the click and the second waits on a 3000 ms gap timer. The test
    // calls playFailure itself instead of waiting out the gap.
    void previewPlaysThePairThreeSecondsApart()
    {
        QFETCH(QString, success);
        QFETCH(QString, failure);
        QFETCH(QStringList, played);
        m_folder->set(IniKey::SucSound, success);
        m_folder->set(IniKey::FailSound, failure);
        FormConfig &dialog = open();
        dialog.Play->click();
        QCOMPARE(sound().played, played.mid(0, 1));
        QTimer *gap = dialog.preview()->gapTimer();
        QVERIFY(gap->isActive());
        QCOMPARE(gap->interval(), 3000);
        // The dialog keeps working while the preview waits.
        dialog.BigNum->setChecked(true);
        QVERIFY(dialog.BigNum->isChecked());
        dialog.preview()->playFailure();
        QCOMPARE(sound().played, played);
    }

    // Closing during the gap stops the timer and the player, so only the first sound was ever
    // played.
    void closingDuringThePreviewSilencesIt()
    {
        FormConfig &dialog = open();
        dialog.Play->click();
        const int stopsBefore = sound().stops;
        QTimer *gap = dialog.preview()->gapTimer();
        dialog.close();
        QVERIFY(!gap->isActive());
        QVERIFY(sound().stops > stopsBefore);
        QCOMPARE(sound().played.size(), 1);
    }

    // found=0 must produce the single 提示 box; found=1 must produce no box from the dialog.
    void checkForUpdatesAsksTheRunningUpdater_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("current") << 0 << QStringList{QStringLiteral("提示|当前版本已经是最新版本了!")};
        QTest::newRow("newer") << 1 << QStringList{};
    }
    void checkForUpdatesAsksTheRunningUpdater()
    {
        QFETCH(int, found);
        QFETCH(QStringList, shown);
        struct Checks : StandIn<UpdateCheck>
        {
            using StandIn::StandIn;
            int CheckForUpdate(int channel) override
            {
                channels << channel;
                return found;
            }
            QList<int> channels;
            int found = 0;
        } checks(m_folder->context.updateCheck);
        checks.found = found;
        const QList<int> &channels = checks.channels;
        open().CheckUp->click();
        // CheckUp asks once, on channel 1.
        QCOMPARE(channels, QList<int>{1});
        QCOMPARE(messages(), shown);
    }

    // With no user in the session, the Safe and Pop pages are disabled, the basic page is shown,
    // and Surface swaps frames. The second half logs a user in and stores SavePass=0 with
    // AutoLogin=1. The security page then opens, and AutoLogin is shown unticked and disabled
    // despite the ini value.
    void pagesAndTheSecurityPage()
    {
        FormConfig &dialog = open();
        QVERIFY(dialog.FrameBasic->isVisible());
        QVERIFY(!dialog.Safe->isEnabled()); // nobody is logged in
        QVERIFY(!dialog.Pop->isEnabled());
        dialog.Surface->click();
        QVERIFY(dialog.FrameSurface->isVisible());
        QVERIFY(!dialog.FrameBasic->isVisible());
        // Deleted here because open overwrites m_dialog.
        delete m_dialog;

        m_folder->context.session.SessionUserId = QStringLiteral("10001");
        m_folder->set(IniKey::SavePass, QStringLiteral("0"));
        m_folder->set(IniKey::AutoLogin, QStringLiteral("1"));
        FormConfig &secure = open(true);
        QCOMPARE(secure.SafeFlag, qint16(0));
        QVERIFY(secure.Safe->isEnabled());
        QVERIFY(secure.FrameSafe->isVisible());
        QVERIFY(!secure.FrameBasic->isVisible());
        // Without a remembered password there is no automatic login.
        QVERIFY(!secure.AutoLogin->isChecked());
        QVERIFY(!secure.AutoLogin->isEnabled());
    }

    // Entries are the comma-separated strings that current() and installed() return. The default
    // is moved to the front and listed once; a blank default counts as none. With no printers at
    // all, the single PrintPage::NoPrinter entry is shown, while the list and the test-print
    // button are disabled and no row is current.
    void printPageListsThePrinters_data()
    {
        QTest::addColumn<QString>("systemDefault");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("usable");
        QTest::newRow("default first, listed once") << "B,d,p2" << QStringList{"A,d,p1", "B,d,p2", "C,d,p3"}
                                                    << QStringList{"B,d,p2", "A,d,p1", "C,d,p3"} << true;
        QTest::newRow("default already first")
            << "A,d,p1" << QStringList{"A,d,p1", "B,d,p2"} << QStringList{"A,d,p1", "B,d,p2"} << true;
        QTest::newRow("no default") << "" << QStringList{"A,d,p1"} << QStringList{"A,d,p1"} << true;
        QTest::newRow("blank default") << "  " << QStringList{"A,d,p1"} << QStringList{"A,d,p1"} << true;
        QTest::newRow("no printer") << "" << QStringList{} << QStringList{PrintPage::NoPrinter} << false;
    }
    void printPageListsThePrinters()
    {
        QFETCH(QString, systemDefault);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, entries);
        QFETCH(bool, usable);
        printers().entry = systemDefault;
        printers().printers = installed;
        FormConfig &dialog = open();
        dialog.PrintSet->click();
        QVERIFY(dialog.FramePrint->isVisible());
        QListWidget *list = dialog.FramePrint->PrinterList;
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, entries);
        QCOMPARE(list->isEnabled(), usable);
        QCOMPARE(dialog.FramePrint->TestPrint->isEnabled(), usable);
        QCOMPARE(list->currentRow(), usable ? 0 : -1);
    }

    // A double click passes the row text to setCurrent. If the system accepts, PrinterName is
    // written and an info box names the printer. If it refuses, a warning is shown and PrinterName
    // keeps the earlier choice.
    void doubleClickChoosesTheReceiptPrinter()
    {
        ListedPrinters &system = printers();
        system.entry = QStringLiteral("Office,HP,LPT1");
        system.printers = QStringList{QStringLiteral("Office,HP,LPT1"), QStringLiteral("Receipt,POS-58,USB001")};
        FormConfig &dialog = open();
        dialog.PrintSet->click();
        QListWidget *list = dialog.FramePrint->PrinterList;
        // Aims at the centre of the row's visual rectangle, in viewport coordinates. The single
        // click before the double click selects the row first.
        const auto doubleClick = [list](int row) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        };

        doubleClick(1);
        QCOMPARE(system.chosen, QStringList{"Receipt,POS-58,USB001"});
        QCOMPARE(m_folder->get(IniKey::PrinterName), QStringLiteral("Receipt,POS-58,USB001"));
        QCOMPARE(messages(), QStringList{"提示|Receipt,POS-58,USB001已设置为默认打印机"});

        // A default the system refuses is not recorded as chosen.
        MessageBox::clearRecords();
        system.accepts = false;
        doubleClick(0);
        QCOMPARE(m_folder->get(IniKey::PrinterName), QStringLiteral("Receipt,POS-58,USB001"));
        QCOMPARE(messages(), QStringList{"警告|Office,HP,LPT1无法设置为默认打印机"});
    }

    // The only installed printer is not the default and current() is empty, so test print warns
    // that a default must be set first.
    void testPrintWantsAChosenPrinter()
    {
        printers().printers = QStringList{QStringLiteral("Receipt,POS-58,USB001")};
        FormConfig &dialog = open();
        dialog.PrintSet->click();
        dialog.FramePrint->TestPrint->click();
        QCOMPARE(messages(), QStringList{"警告|请先设置默认打印机"});
    }

    void theMainWindowOpensTheDialog_data()
    {
        QTest::addColumn<bool>("security");
        QTest::newRow("Icon4") << false;
        QTest::newRow("security prompt") << true;
    }
    // Opens the dialog from the main window, either through Icon4 or through the security-settings
    // request, and checks that it is modal, has the 系统设置 title, and shows the security frame only
    // in the second case.
    void theMainWindowOpensTheDialog()
    {
        QFETCH(bool, security);
        m_folder->context.session.SessionUserId = QStringLiteral("10001");
        auto *main = new FormMain(m_folder->context);
        bool safeShown = false;
        bool opened = false;
        // Queued before the call because the modal dialog keeps the call from returning. The
        // lambda runs from within the dialog's event loop, inspects it, and rejects it so that the
        // call can return.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<FormConfig *>(openForm(QStringLiteral("FormConfig")))) {
                opened = dialog->isModal() && dialog->windowTitle() == QStringLiteral("系统设置");
                safeShown = dialog->FrameSafe->isVisible();
                dialog->reject();
            }
        });
        if (security)
            m_folder->context.windows->showSecuritySettings();
        else
            main->Icon4->click();
        QVERIFY(opened);
        QCOMPARE(safeShown, security);
        delete main;
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
