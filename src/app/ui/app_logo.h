#pragma once
// The till's logo, from the application resources, drawn at a given size.

#include <QLabel>

class AppLogo : public QLabel {
    Q_OBJECT
public:
    explicit AppLogo(int size, QWidget* parent = nullptr);
};
