#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The small indeterminate progress indicator: spokes that turn while the widget is visible.
// Delegates that paint rows themselves use paintSpinner() with a phase of their own.
// Assistive technology reads it as a busy progress indicator named by its accessible name, else
// by the text of the label that describes it, else as "正在加载".
class ActivityIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityIndicator)

public:
    explicit ActivityIndicator(QWidget* parent = nullptr, int diameter = 16);

    QSize sizeHint() const override;
    bool isAnimating() const;

    // The label beside the indicator that says what is under way; its text names the indicator.
    void setDescribingLabel(QLabel* label);
    QString spokenName() const;

    // phase in [0, 1): one full turn of the highlight.
    static void paintSpinner(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void announceBusyChange();

    // The spokes step round once a second: the picture changes only at a step, so the indicator
    // repaints only then rather than with every frame of an animation.
    QTimer m_step;
    int m_lead = 0;
    QPointer<QLabel> m_describingLabel;
    int m_diameter;
};
