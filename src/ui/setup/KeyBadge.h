#pragma once

#include <QWidget>

// The setup screen's emblem: a key on a pale orange disc.
class KeyBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyBadge)

public:
    explicit KeyBadge(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
