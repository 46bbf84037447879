/*
 * Drives the highlight fade. start records the slug losing the highlight and restarts an eased
 * animation from 0 to 1. Each animation step sets the progress and emits changed. The finish also
 * forgets the slug, so once the fade ends a reader sees progress 1 and no fading slug.
 */
#include "sidebar/list/SelectionFade.h"

using namespace Qt::StringLiterals;

SelectionFade::SelectionFade(QObject* parent)
    : QObject(parent)
{
    m_animation.setParent(this);
    m_animation.setObjectName(u"selectionFade"_s);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        emit changed();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_fadingOutSlug.reset();
        m_progress = 1.0;
        emit changed();
    });
}

SelectionFade::~SelectionFade() = default;

void SelectionFade::start(const std::optional<QString>& fadingOutSlug)
{
    // A pick during a running fade restarts it from 0, with the latest previous pick as the slug
    // fading out.
    m_animation.stop();
    m_fadingOutSlug = fadingOutSlug;
    m_progress = 0.0;
    // Announced at 0 before the animation runs, so the first repaint already shows the fade's
    // start.
    emit changed();
    m_animation.start();
}
