#pragma once

// Every window of the client as an agent sees it in use: logged in as demo
// against a tovalu-service on loopback, in the default skin, with orders in
// the list, a number looked up, a remembered password, a twelve-character
// shop name and a phone book with entries. Tests that must hold for every
// window (readable by a screen reader, texts that fit) walk these.

#include "ServiceFixture.h"

#include <QStringList>

#include <memory>

class QWidget;

class EveryWindow
{
public:
    // The windows, and the states of the main window that show other
    // controls, by name: "FormMain 话费充值", "FormConfig 打印设置", "FormDetail" ...
    static QStringList names();

    // The skin every window is opened in.
    static inline const QString DefaultSkin = QStringLiteral("115.she");

    explicit EveryWindow(ServiceProcess &service);
    ~EveryWindow();

    // Opens the window of this name filled as in use, shown, and returns it;
    // nullptr for an unknown name.
    QWidget *open(const QString &name);

    Client &client() { return *m_client; }

private:
    std::unique_ptr<Client> m_client;
};
