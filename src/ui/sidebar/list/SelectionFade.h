#pragma once

#include <QObject>
#include <QString>
#include <QVariantAnimation>

#include <optional>

// The highlight passing from the row picked before to the row picked now: the old one fades out
// while the new one fades in.
class SelectionFade final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectionFade)

public:
    static constexpr int durationMs = 150;

    explicit SelectionFade(QObject* parent = nullptr);
    ~SelectionFade() override;

    // A new row was picked; `fadingOutSlug` is the one picked before, if any.
    void start(const std::optional<QString>& fadingOutSlug);

    // The row fading out while a fade runs.
    const std::optional<QString>& fadingOutSlug() const { return m_fadingOutSlug; }
    // In [0, 1]; 1 when no fade runs.
    qreal progress() const { return m_progress; }

signals:
    void changed();

private:
    QVariantAnimation m_animation;
    std::optional<QString> m_fadingOutSlug;
    qreal m_progress = 1.0;
};
