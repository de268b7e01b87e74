/*
 * Maps a service edition code to its caption, badge picture and upgrade-tip flag by scanning a
 * fixed six-row table; an unknown code yields no value.
 */
#include "account/Editions.h"

std::optional<Edition> editionFor(const QString &code)
{
    static const struct
    {
        const char *code;
        Edition edition;
    } table[] = {
        {"0", {QStringLiteral("Tavo版"), QStringLiteral(":/editions/tavo.svg"), true}},
        {"1", {QStringLiteral("Pelin版"), QStringLiteral(":/editions/pelin.svg"), true}},
        {"2", {QStringLiteral("Zorin版"), QStringLiteral(":/editions/zorin.svg"), true}},
        {"3", {QStringLiteral("Cadra版"), QStringLiteral(":/editions/cadra.svg"), true}},
        {"4", {QStringLiteral("Quill版"), QStringLiteral(":/editions/quill.svg"), false}},
        {"5", {QStringLiteral("Vexel版"), QString(), false}},
    };
    for (const auto &row : table) {
        // The match is exact, so " 1" or "01" finds no row and gives nullopt, like any code
        // outside "0" to "5".
        if (code == QLatin1String(row.code))
            return row.edition;
    }
    return std::nullopt;
}
