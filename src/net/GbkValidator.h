#pragma once

#include <QValidator>

// Keeps out of a text box the characters that GBK cannot hold (emoji, Korean,
// rare CJK characters, "•" ...), however they come: typed, pasted, dropped or
// from an input method. What the box holds is saved in config.ini or pb.db,
// or sent to the service, all in GBK, where such characters would become "?".
class GbkValidator : public QValidator
{
    Q_OBJECT

public:
    explicit GbkValidator(QObject *parent);

    // Removes the characters GBK cannot hold; the rest is always acceptable.
    State validate(QString &input, int &pos) const override;
};
