#include "settings/FieldHeading.h"

#include "common/Theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

FieldHeading::FieldHeading(
    const QString& name, const QString& hintLabel, const QString& hintValue, QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(name, this))
    , m_hintLabel(new QLabel(hintLabel, this))
    , m_hintValue(new QLabel(hintValue, this))
{
    m_name->setFont(Theme::font(Theme::Font::Headline));
    m_hintLabel->setFont(Theme::font(Theme::Font::Caption));
    QFont valueFont = Theme::monospacedFont(Theme::Font::Body);
    valueFont.setWeight(QFont::DemiBold);
    m_hintValue->setFont(valueFont);
    m_hintValue->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_name, 0, Qt::AlignBottom);
    row->addSpacing(6);
    row->addWidget(m_hintLabel, 0, Qt::AlignBottom);
    row->addSpacing(4);
    row->addWidget(m_hintValue, 0, Qt::AlignBottom);
    row->addStretch(1);

    alignBaselines();
    applyColors();
}

void FieldHeading::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        alignBaselines();
    }
}

// Box layouts know no baselines: the labels sit on the row's bottom, each lifted by the
// difference between its descent and the largest one, so their baselines meet.
void FieldHeading::alignBaselines()
{
    const QLabel* labels[] = {m_name, m_hintLabel, m_hintValue};
    int deepest = 0;
    for (const QLabel* label : labels) {
        deepest = std::max(deepest, QFontMetrics(label->font()).descent());
    }
    for (QLabel* label : {m_name, m_hintLabel, m_hintValue}) {
        label->setContentsMargins(0, 0, 0, deepest - QFontMetrics(label->font()).descent());
    }
}

void FieldHeading::applyColors()
{
    Theme::setPaletteColor(m_name, QPalette::WindowText, Theme::color(Theme::Color::Primary, palette()));
    Theme::setPaletteColor(m_hintLabel, QPalette::WindowText,
        Theme::withOpacity(Theme::color(Theme::Color::Secondary, palette()), 0.75));
    Theme::setPaletteColor(m_hintValue, QPalette::WindowText,
        Theme::withOpacity(Theme::color(Theme::Color::Primary, palette()), 0.88));
}
