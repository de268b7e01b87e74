#pragma once

#include <QString>

#include <cstddef>

// Pictures served under /static/: the default avatar, one picture per
// account edition and the animated promotion.
struct EmbeddedAsset
{
    const char *name;
    const unsigned char *data;
    std::size_t size;
};

extern const EmbeddedAsset EmbeddedAssets[];
extern const int EmbeddedAssetCount;

const EmbeddedAsset *findAsset(const QString &name);
const char *assetContentType(const QString &name);
