#pragma once

#include "common/Theme.h"

#include <QLabel>

// A caption line of the card: plain text (it may quote a server), wrapped.
class CaptionLabel final : public QLabel
{
    Q_DISABLE_COPY_MOVE(CaptionLabel)

public:
    explicit CaptionLabel(const QString& objectName, QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setObjectName(objectName);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(Theme::font(Theme::Font::Caption));
    }
    ~CaptionLabel() override = default;
};
