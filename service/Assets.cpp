/*
 * Looks up embedded pictures by exact name, scanning the whole table each time, and names a
 * content type from the extension; anything but .gif or .png gets application/octet-stream.
 */
#include "Assets.h"

const EmbeddedAsset *findAsset(const QString &name)
{
    for (int i = 0; i < EmbeddedAssetCount; ++i) {
        if (name == QLatin1String(EmbeddedAssets[i].name))
            return &EmbeddedAssets[i];
    }
    return nullptr;
}

const char *assetContentType(const QString &name)
{
    if (name.endsWith(QLatin1String(".gif")))
        return "image/gif";
    if (name.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}
