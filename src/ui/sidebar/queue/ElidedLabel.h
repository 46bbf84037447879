#pragma once

#include <QLabel>

// A one-line label that cuts a text too long for it with "…" rather than mid-character, and shows
// the whole text as its tool tip. text() and what screen readers get stay the whole text.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ~ElidedLabel() override;

    // The text, and the tool tip that holds it whole.
    void setFullText(const QString& text);
    // What fits the label's width now.
    QString shownText() const;

    // As narrow as anything: the text is cut to fit.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
