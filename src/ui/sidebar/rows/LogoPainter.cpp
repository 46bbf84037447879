/*
 * Draws one startup's logo box from the cache's state for its URL: the pixmap when Ready, a
 * spinner while Loading, and the package symbol when Failed or when the text gives no fetchable
 * URL. Both content and paint call the cache's logo, so either one can start the download.
 */
#include "sidebar/rows/LogoPainter.h"

#include "common/ActivityIndicator.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "sidebar/rows/LogoCache.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal spinnerSize = 14;

} // namespace

LogoPainter::LogoPainter(std::optional<QString> iconUrlString, bool isSelected)
    : m_iconUrlString(std::move(iconUrlString))
    , m_isSelected(isSelected)
{ }

LogoPainter::Content LogoPainter::content(LogoCache& cache) const
{
    const std::optional<QUrl> url = LogoCache::fetchableUrl(m_iconUrlString);
    if (!url) {
        // Without a usable address the cache is never asked, so nothing is fetched.
        return Content::Symbol;
    }
    switch (cache.logo(*url).state) {
    case LogoCache::State::Ready:
        return Content::Image;
    case LogoCache::State::Loading:
        return Content::Placeholder;
    case LogoCache::State::Failed:
        // Failed ends in the symbol, just like having no URL.
        break;
    }
    return Content::Symbol;
}

void LogoPainter::paint(
    QPainter& painter, const QRectF& rect, LogoCache& cache, qreal phase, const QPalette& palette) const
{
    // A fixed 26-point square centred in rect whatever rect's size; e.g. rect 0,0,40,30 gives the
    // box at 7,2.
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);

    // Saved so the clip and render hints stay out of the row's own painting; restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The selection tint and everything after it are cut to the rounded corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    if (m_isSelected) {
        painter.fillPath(shape, Theme::withOpacity(Theme::color(Theme::Color::Primary, palette), 0.1));
    }

    const std::optional<QUrl> url = LogoCache::fetchableUrl(m_iconUrlString);
    // Same lookup as content(): no URL counts as Failed, so the symbol is drawn.
    const LogoCache::Logo logo = url ? cache.logo(*url) : LogoCache::Logo {LogoCache::State::Failed, {}};
    switch (logo.state) {
    case LogoCache::State::Ready: {
        // Fits inside the box keeping aspect; e.g. a 96×48 logo becomes 26×13, centred with 6.5
        // points above and below.
        const QSizeF fitted = QSizeF(logo.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        painter.drawPixmap(target, logo.image, QRectF(logo.image.rect()));
        break;
    }
    case LogoCache::State::Loading: {
        const QRectF spinner(
            box.center().x() - spinnerSize / 2, box.center().y() - spinnerSize / 2, spinnerSize, spinnerSize);
        // Smaller than the box at 14 points, turned by phase.
        ActivityIndicator::paintSpinner(
            painter, spinner, phase, Theme::color(Theme::Color::Secondary, palette));
        break;
    }
    case LogoCache::State::Failed: {
        const QRectF symbol(
            box.center().x() - symbolSize / 2, box.center().y() - symbolSize / 2, symbolSize, symbolSize);
        // The symbol takes the primary colour on a selected row, the secondary colour otherwise.
        Icons::paint(painter, u"shippingbox.fill", symbol,
            Theme::color(m_isSelected ? Theme::Color::Primary : Theme::Color::Secondary, palette));
        break;
    }
    }
    painter.restore();
}
