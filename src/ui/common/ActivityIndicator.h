#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The small indeterminate progress indicator: spokes that turn while the widget is visible.
// Delegates that paint rows themselves use paintSpinner() with a phase of their own.
class ActivityIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityIndicator)

public:
    explicit ActivityIndicator(QWidget* parent = nullptr, int diameter = 16);

    QSize sizeHint() const override;
    bool isAnimating() const;

    // phase in [0, 1): one full turn of the highlight.
    static void paintSpinner(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_turn;
    int m_diameter;
};
