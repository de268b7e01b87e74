#pragma once

#include <QFileIconProvider>

// The type column of the client's file dialogs in Chinese, as Windows
// Explorer writes it: "文件夹", "WAV 文件", "文件". Qt's own names ("Folder",
// "wav File") have no translation in its catalogue.
class FileTypeNames : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override;
};
