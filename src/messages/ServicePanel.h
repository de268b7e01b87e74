#pragma once

#include "messages/ServiceAgents.h"

#include <QObject>

#include <array>

class AppContext;
class ClickableLabel;
class QFrame;
class QLabel;
class QPushButton;

// The customer-service panel in the main window's frame FrameKf: eight agent
// slots with their messengers' status pictures, the help centre and the note
// that complaints go through the order list. The main window's Kf opens and
// closes it; each opening reloads the agents.
class ServicePanel : public QObject
{
    Q_OBJECT

public:
    ServicePanel(AppContext &context, QFrame &frame);

    static inline const QString Placeholder = QStringLiteral("客服:sun");
    static inline const QString HelpCentre = QStringLiteral("/umc/helpcenter/");

    std::array<ClickableLabel *, ServiceAgents::Slots> KfPic;
    std::array<QLabel *, ServiceAgents::Slots> KfLabel;
    QLabel *Label19;
    QPushButton *Command1;
    ClickableLabel *KfClose;

    // What a slot holds: its agent once the list has filled it.
    const ServiceAgent &agentAt(int index) const { return m_slots[size_t(index)]; }

public slots:
    void toggle();
    void loadAgents();
    void startChat(int index);
    void openHelpCentre();
    // The operator's customer-management tool Ruvik, always in the fallback browser.
    void openRuvik();
    // Each slot back to its agent's status picture.
    void restorePictures();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showAgent(int index, const ServiceAgent &agent);
    void setPicture(int index, ServiceAgents::Look look);
    // The pictures are drawn when the panel first opens: their lettering
    // needs the bold face, which the start would otherwise load for a hidden
    // panel.
    void drawPictures();

    AppContext &m_context;
    QFrame &m_frame;
    std::array<ServiceAgent, ServiceAgents::Slots> m_slots;
    bool m_picturesDrawn = false;
};
