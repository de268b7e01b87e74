// Every window of the client, filled as in use and in the default skin: every
// caption, value, button, tab, field and list cell has room for its whole
// text in the font it is drawn in, inside the part of the window that shows
// it. A screenshot of each window is kept in build/window-artifacts/.

#include "EveryWindow.h"

#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace {

// The part of a widget that its ancestors up to the window leave in view, in
// the widget's own coordinates.
QRect inView(const QWidget *widget)
{
    QRect area = widget->rect();
    QPoint offset;
    for (const QWidget *child = widget; !child->isWindow(); child = child->parentWidget()) {
        offset += child->pos();
        area &= child->parentWidget()->rect().translated(-offset);
    }
    return area;
}

QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 (%2) \"%3\"").arg(widget->objectName(), widget->metaObject()->className(), text);
}

// A text of this size, placed in room as the control aligns it, must lie in
// the room and in the part of the control in view.
QString misfit(const QWidget *widget, const QString &text, const QSize &needed, const QRect &room,
               Qt::Alignment alignment)
{
    const QRect placed = QStyle::alignedRect(widget->layoutDirection(), alignment, needed, room);
    if (needed.width() > room.width() || needed.height() > room.height())
        return describe(widget, text)
            + QStringLiteral(" needs %1x%2, has %3x%4")
                  .arg(needed.width())
                  .arg(needed.height())
                  .arg(room.width())
                  .arg(room.height());
    if (!inView(widget).contains(placed))
        return describe(widget, text) + QStringLiteral(" is cut by the frame it sits in");
    return {};
}

// The room a text's glyphs take: its advance, and its lines from the top of
// the first line's ink to the bottom of the last's (a CJK font's line is
// taller than its glyphs: the leading may be trimmed, the glyphs may not).
QSize textSize(const QFontMetrics &metrics, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int ink = 0;
    for (const QString &line : lines)
        ink = qMax(ink, metrics.tightBoundingRect(line).height());
    return {metrics.size(Qt::TextShowMnemonic, text).width(), int(lines.size() - 1) * metrics.lineSpacing() + ink};
}

QStringList labelFaults(const QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->movie())
        return {};
    const QRect room = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    QSize needed;
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (label->wordWrap())
            document.setTextWidth(room.width());
        needed = document.size().toSize();
    } else if (label->wordWrap()) {
        needed = QSize(room.width(), label->heightForWidth(label->width()) - (label->height() - room.height()));
    } else {
        needed = textSize(label->fontMetrics(), label->text());
    }
    const QString fault = misfit(label, label->text(), needed, room, label->alignment());
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

QStringList buttonFaults(const QAbstractButton *button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (auto *tool = qobject_cast<const QToolButton *>(button);
             tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    // A push button's caption may use its padding, not its border; a tool
    // button's caption stands under its picture.
    QRect room = element == QStyle::SE_PushButtonContents ? button->rect().adjusted(2, 2, -2, -2)
                                                          : button->style()->subElementRect(element, &option, button);
    QSize needed = textSize(button->fontMetrics(), text);
    if (qobject_cast<const QToolButton *>(button))
        room = button->rect();
    else if (!button->icon().isNull() && element == QStyle::SE_PushButtonContents)
        needed.rwidth() += button->iconSize().width() + 4;
    const QString fault = misfit(button, text, needed, room, Qt::AlignCenter);
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

QStringList tabFaults(const QTabBar *tabs)
{
    QStringList faults;
    for (int i = 0; i < tabs->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.text = tabs->tabText(i);
        option.shape = tabs->shape();
        const QRect room = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        const QString fault =
            misfit(tabs, option.text, textSize(tabs->fontMetrics(), option.text), room, Qt::AlignCenter);
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults;
}

QStringList fieldFaults(const QLineEdit *edit)
{
    const QString text = edit->displayText();
    if (text.isEmpty())
        return {};
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    // The text keeps two pixels from each side of the box.
    const QRect room = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins())
                           .adjusted(2, 0, -2, 0);
    const QString fault =
        misfit(edit, text, textSize(edit->fontMetrics(), text), room, edit->alignment());
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

QStringList comboFaults(const QComboBox *combo)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return {};
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = text;
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QString fault = misfit(combo, text, textSize(combo->fontMetrics(), text), room, Qt::AlignLeft | Qt::AlignVCenter);
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

QStringList groupFaults(const QGroupBox *group)
{
    if (group->title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = group->alignment();
    const QRect room =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QString fault = misfit(group, group->title(), textSize(group->fontMetrics(), group->title()),
                                 room.intersected(group->rect()), Qt::AlignCenter);
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

// The box's text up to its last visible character is in view, unscrolled.
QStringList boxFaults(const QPlainTextEdit *box)
{
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    while (!end.atStart() && box->document()->characterAt(end.position() - 1).isSpace())
        end.movePosition(QTextCursor::PreviousCharacter);
    if (box->horizontalScrollBar()->maximum() > 0 || box->verticalScrollBar()->value() > 0
        || !box->viewport()->rect().contains(box->cursorRect(end)))
        return {describe(box, box->toPlainText().simplified()) + QStringLiteral(" runs past its box")};
    return {};
}

// Numbers, times and amounts: what the agent compares row by row.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9 ./:\\-]+$"));
    return number.match(text).hasMatch();
}

// Every header caption and every cell, the rows scrolled away included: a
// column shows each number whole; a longer text (a game account, a product)
// may end in "…" when the cell's tool tip shows it whole.
QStringList listFaults(const QAbstractItemView *view)
{
    QStringList faults;
    const QHeaderView *header = nullptr;
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        header = tree->header();
    if (!view->model() || !header)
        return faults;
    const QAbstractItemModel &model = *view->model();
    const int viewportWidth = view->viewport()->width();
    const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int column = 0; column < model.columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int left = header->sectionViewportPosition(column);
        const int room = qMin(header->sectionSize(column), viewportWidth - left);
        const QString caption = model.headerData(column, Qt::Horizontal).toString();
        // A caption keeps the header's margin on each side (the lists show no sort arrow).
        const int captionNeeds = header->fontMetrics().horizontalAdvance(caption)
                                 + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (!header->isHidden() && captionNeeds > room)
            faults << describe(view, caption)
                          + QStringLiteral(": its column's caption needs %1, has %2").arg(captionNeeds).arg(room);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, column);
            const QString text = index.data().toString();
            // The cell's text keeps its left margin; the right one may be used.
            const int needed = view->sizeHintForIndex(index).width() - cellMargin;
            if (needed > room && (isNumber(text) || index.data(Qt::ToolTipRole).toString() != text)) {
                faults << describe(view, text)
                              + QStringLiteral(" needs %1 in column \"%2\", has %3").arg(needed).arg(caption).arg(room);
            }
        }
    }
    return faults;
}

QStringList faultsOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return labelFaults(label);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return buttonFaults(button);
    if (auto *tabs = qobject_cast<QTabBar *>(widget))
        return tabFaults(tabs);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->parentWidget() && qobject_cast<QComboBox *>(edit->parentWidget()) ? QStringList()
                                                                                        : fieldFaults(edit);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return comboFaults(combo);
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return groupFaults(group);
    if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
        return boxFaults(box);
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        return listFaults(view);
    return {};
}

// The caption bar shows the window's icon and its buttons beside the title.
constexpr int CaptionBarAllowance = 70;

QStringList textsThatDoNotFit(QWidget *window)
{
    QStringList faults;
    const int title = window->fontMetrics().horizontalAdvance(window->windowTitle());
    if (title + CaptionBarAllowance > window->width())
        faults << describe(window, window->windowTitle())
                      + QStringLiteral(": the caption needs %1, the window is %2 wide")
                            .arg(title + CaptionBarAllowance)
                            .arg(window->width());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->isVisible())
            faults << faultsOf(widget);
    }
    return faults;
}

void keepScreenshot(QWidget *window, const QString &name)
{
    // A run at a display scale (QT_SCALE_FACTOR) keeps its screenshots apart.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString folder = QStringLiteral(TOVALU_WINDOW_ARTIFACTS_DIR) + (scale.isEmpty() ? QString() : QStringLiteral("/scale-") + scale);
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".png"));
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyTextFits_data();
    void everyTextFits();

private:
    std::unique_ptr<ServiceProcess> m_service;
};

void TestTextFit::initTestCase()
{
    MessageBox::setScripted(true);
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestTextFit::cleanupTestCase()
{
    stopService(m_service);
}

void TestTextFit::everyTextFits_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : EveryWindow::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestTextFit::everyTextFits()
{
    QFETCH(QString, window);
    EveryWindow windows(*m_service);
    QWidget *opened = windows.open(window);
    QVERIFY(opened && opened->isVisible());
    keepScreenshot(opened, window);
    const QStringList faults = textsThatDoNotFit(opened);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
