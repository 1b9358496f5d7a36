#pragma once
// The cart holder: one change-notifying object shared by every screen for the life of the process,
// held by the application root and created the first time a screen asks for it. Its lines and money
// rules come with the till; today it carries the notification every screen listens to.

#include <QObject>

class CartProvider : public QObject {
    Q_OBJECT
public:
    explicit CartProvider(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // Emitted after every change of the cart.
    void changed();
};
