#pragma once

#include <QFrame>

// A hairline across its parent in the theme's separator colour, light or dark.
class Divider final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Divider)

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
