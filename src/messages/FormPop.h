#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class ClickableLabel;
class Down;
class QMovie;

// The promotional window "Marbel活动" at the bottom right of the screen: an
// animated picture from the service that opens the offer page when clicked.
class FormPop : public QDialog
{
    Q_OBJECT

public:
    FormPop(AppContext &context, QWidget *mainWindow);

    // Opens the window modally.
    static void open(AppContext &context, QWidget *mainWindow);

    ClickableLabel *ucAniGIF1;
    QString clickUrl() const { return m_clickUrl; }

public slots:
    void onPictureClicked();
    // Plays the downloaded picture; anything but a readable animation leaves the place empty.
    void showPicture(const QByteArray &bytes);

private:
    void placeAtScreenCorner();
    void load();

    AppContext &m_context;
    Down *m_down;
    QMovie *m_movie = nullptr;
    QString m_clickUrl;
};
