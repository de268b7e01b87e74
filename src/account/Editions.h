#pragma once

#include <QString>

#include <optional>

// The account editions by their service code "0" to "5".
struct Edition
{
    QString caption; // shown in UserLevel
    QString picture; // the badge in LevelImage; "" hides the picture
    bool upgradeTip; // LevelTips ("点此升级") is shown
};

// Nothing for a code outside the table: the panel then keeps what it shows.
std::optional<Edition> editionFor(const QString &code);
