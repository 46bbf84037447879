#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class LogoCache;

// Paints the sidebar's startup rows without a widget per row: position, logo, name with the
// growth badge, the 30-day revenue with the queue's and the library's marks, and the rounded
// highlight of the picked row.
class StartupRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupRowDelegate)

public:
    // Space between two rows and around the list.
    static constexpr int rowGap = 6;
    static constexpr int listPadding = 8;

    explicit StartupRowDelegate(LogoCache& logos, QObject* parent = nullptr);
    ~StartupRowDelegate() override;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Every row is as tall, gap included: the list lays out without measuring rows.
    int rowHeight() const;

    // Turn of the spinners in [0, 1); `painted` is told whenever a spinner was drawn, so the view
    // keeps repainting only while one is on screen.
    void setSpinner(std::function<qreal()> phase, std::function<void()> painted);

    // The highlight fades in on the picked row and out on the one picked before.
    void setSelectionFade(const std::optional<QString>& fadingOutSlug, qreal progress);

    // Fonts follow the application font; call after it changed.
    void updateFonts();

private:
    struct Fonts
    {
        QFont position;
        QFont name;
        QFont badge;
        QFont revenue;
    };

    int contentHeight() const;
    // The queue state and saved-analysis marks, ending at `baselineEnd`; returns the width taken.
    qreal paintMarks(
        QPainter& painter, const QModelIndex& index, QPointF baselineEnd, const QPalette& palette) const;

    LogoCache& m_logos;
    Fonts m_fonts;
    std::function<qreal()> m_phase;
    std::function<void()> m_spinnerPainted;
    std::optional<QString> m_fadingOutSlug;
    qreal m_fadeProgress = 1.0;
};
