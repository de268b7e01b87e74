/*
 * Builds the game-card frame on demand and drives its game list. buildControls makes every control
 * at its twips rectangle. It hands the name, detail, amount, price and area controls to a
 * ProductChoice, which fills the list and loads the chosen product. showHotGames and showAllGames
 * refill the list through fillGames, which picks the first entry and goes through onGameChosen.
 * That call either switches to the full list or lets ProductChoice choose the game, then switches
 * between the area row and the Battle.net pass row.
 */
#include "recharge/GameFrame.h"

#include "core/AppContext.h"
#include "recharge/AmountBox.h"
#include "recharge/FrameControls.h"
#include "recharge/ItemService.h"
#include "recharge/NumberField.h"
#include "recharge/NumberRules.h"
#include "recharge/PriceLabel.h"
#include "recharge/ProductChoice.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace FrameControls;

GameFrame::GameFrame(AppContext &context, QWidget *parent)
    : FrameOnDemand(parent)
    , m_context(context)
{
}

void GameFrame::buildControls()
{
    caption(this, QStringLiteral("GameNameCaption"), QStringLiteral("游戏名称:"), {120, 90, 780, 300});
    GameName = list(this, QStringLiteral("GameName"), QStringLiteral("游戏名称"), {960, 90, 2160, 300});
    GameDetail = tool(this, QStringLiteral("GameDetail"), QStringLiteral(":/pictures/detail.svg"),
                      QStringLiteral("商品说明"), {3240, 75, 330, 330});

    caption(this, QStringLiteral("GameAccountCaption"), QStringLiteral("游戏帐号:"), {120, 480, 780, 330});
    GameAccount = new NumberField(this);
    field(GameAccount, QStringLiteral("GameAccount"), QStringLiteral("游戏帐号"), {960, 480, 2160, 330});
    GameAccount->setToolTip(QStringLiteral("游戏帐号"));
    GameAccount->setMaxLength(50);
    // The filter reads GameName at each key press, so the any-character rule follows whichever
    // game is chosen while typing.
    GameAccount->setKeyFilter(
        [this](QChar c) { return NumberRules::gameAccountKey(c, GameName->currentText() == AnyAccountGame); });

    Label13 = caption(this, QStringLiteral("Label13"), QStringLiteral("游戏区服:"), {120, 870, 780, 300});
    GameArea = list(this, QStringLiteral("GameArea"), QStringLiteral("游戏区服"), {960, 870, 3000, 300});
    // The pass row sits on the area row's line at 870 twips, and showPassRow keeps exactly one of
    // the two rows visible. It starts at the frame's edge because its caption is the longest.
    LabelZw = caption(this, QStringLiteral("LabelZw"), QStringLiteral("战网通行证:"), {0, 870, 900, 330});
    GameTxz = new NumberField(this);
    field(GameTxz, QStringLiteral("GameTxz"), QStringLiteral("战网通行证"), {960, 870, 3000, 330});
    GameTxz->setToolTip(QStringLiteral("战网通行证"));
    GameTxz->setMaxLength(50);
    // The area row shows by default until a game chooses otherwise.
    showPassRow(false);

    caption(this, QStringLiteral("GameAmountCaption"), QStringLiteral("充值数量:"), {120, 1260, 780, 300});
    GameAmount = new AmountBox(this);
    field(GameAmount, QStringLiteral("GameAmount"), QStringLiteral("充值数量"), {960, 1260, 1200, 300});
    caption(this, QStringLiteral("GamePriceCaption"), QStringLiteral("进价:"), {2280, 1260, 600, 300});
    GamePrice = new PriceLabel(m_context.settings, this);
    Controls::place(GamePrice, QStringLiteral("GamePrice"), {2940, 1260, 1200, 300});

    GameSubmit = submit(this, QStringLiteral("GameSubmit"), {960, 1770, 1500, 390});

    m_product = new ProductChoice(m_context, {GameName, GameDetail, GameAmount, GamePrice, GameArea}, this);
    // activated fires only on a user choice, so setCurrentIndex in fillGames does not reach
    // onGameChosen twice.
    connect(GameName, &QComboBox::activated, this, &GameFrame::onGameChosen);
}

void GameFrame::showHotGames()
{
    fillGames(true);
}

void GameFrame::showAllGames()
{
    fillGames(false);
}

void GameFrame::fillGames(bool hotOnly)
{
    // fillProducts may run a request. If the frame is destroyed meanwhile, alive turns null and no
    // member is touched afterwards.
    QPointer<GameFrame> alive(this);
    if (!m_product->fillProducts(ItemService::gameListUrl(m_context.api, hotOnly)) || !alive)
        return;
    // The hot list ends with the "显示全部游戏" entry, whose data is 0; choosing it reloads with every
    // game.
    if (hotOnly)
        GameName->addItem(AllGames, 0);
    // An empty list leaves nothing chosen and skips onGameChosen.
    if (GameName->count() == 0)
        return;
    GameName->setCurrentIndex(0);
    onGameChosen();
}

void GameFrame::onGameChosen()
{
    // The full list adds no such entry, so this cannot repeat unless the reply itself holds that
    // text.
    if (GameName->currentText() == AllGames) {
        showAllGames();
        return;
    }
    // The row switch is passed as the work to choose, comparing the chosen name with "魔兽世界".
    m_product->choose([this] { showPassRow(GameName->currentText() == WorldOfWarcraft); });
}

void GameFrame::showPassRow(bool pass)
{
    Label13->setVisible(!pass);
    GameArea->setVisible(!pass);
    LabelZw->setVisible(pass);
    GameTxz->setVisible(pass);
    // The longest caption of the frames starts at the frame's edge already.
    // Fitted when it shows: each size tried loads the face at that size, a
    // cost the start would pay for a row that stays hidden.
    if (pass)
        Controls::shrinkToFit(LabelZw, 7);
}
