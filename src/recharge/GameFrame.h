#pragma once

#include "recharge/FrameOnDemand.h"

class AmountBox;
class AppContext;
class NumberField;
class PriceLabel;
class ProductChoice;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// FrameCZ(2), game cards: the game (the hot games, or all of them), the game
// account, the area or, for "魔兽世界", the Battle.net pass, amount and price.
class GameFrame : public FrameOnDemand
{
    Q_OBJECT

public:
    static inline const QString AllGames = QStringLiteral("显示全部游戏");
    static inline const QString WorldOfWarcraft = QStringLiteral("魔兽世界");
    // Accounts of this game may hold any character.
    static inline const QString AnyAccountGame = QStringLiteral("起凡一卡通");

    GameFrame(AppContext &context, QWidget *parent);

    // The hot games, then "显示全部游戏"; the first is chosen.
    void showHotGames();
    // Every game; the first is chosen.
    void showAllGames();
    // A choice in GameName: a game, or the full list.
    void onGameChosen();

    ProductChoice &product() { return *m_product; }

    QComboBox *GameName;
    QToolButton *GameDetail;
    NumberField *GameAccount;
    QLabel *Label13;
    QComboBox *GameArea;
    QLabel *LabelZw;
    NumberField *GameTxz;
    AmountBox *GameAmount;
    PriceLabel *GamePrice;
    QPushButton *GameSubmit;

protected:
    void buildControls() override;

private:
    void fillGames(bool hotOnly);
    void showPassRow(bool pass);

    AppContext &m_context;
    ProductChoice *m_product;
};
