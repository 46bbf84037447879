#include "common/Icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace Icons {

namespace {

struct Symbol
{
    QLatin1StringView name; // the name the screens use
    QLatin1StringView file; // the icon set's file, without ".svg"
    bool filled = false;
};

// The only place that knows which drawing stands for which symbol.
constexpr Symbol symbols[] = {
    {"sparkles"_L1, "sparkles"_L1, false},
    {"arrow.clockwise"_L1, "rotate-cw"_L1, false},
    {"doc.on.doc"_L1, "copy"_L1, false},
    {"checkmark"_L1, "check"_L1, false},
    {"stop.fill"_L1, "square"_L1, true},
    {"scope"_L1, "crosshair"_L1, false},
    {"key.fill"_L1, "key-round"_L1, false},
    {"lock.shield.fill"_L1, "shield-check"_L1, false},
    {"arrow.up.right"_L1, "arrow-up-right"_L1, false},
    {"shippingbox.fill"_L1, "package"_L1, false},
    {"chevron.right"_L1, "chevron-right"_L1, false},
    {"chevron.down"_L1, "chevron-down"_L1, false},
    {"scissors"_L1, "scissors"_L1, false},
    {"exclamationmark.triangle"_L1, "triangle-alert"_L1, false},
    {"chevron.left"_L1, "chevron-left"_L1, false},
    {"trash"_L1, "trash-2"_L1, false},
    {"star"_L1, "star"_L1, false},
    {"star.fill"_L1, "star"_L1, true},
    {"square.and.arrow.down"_L1, "download"_L1, false},
    {"magnifyingglass"_L1, "search"_L1, false},
    {"xmark"_L1, "x"_L1, false},
    {"pause.fill"_L1, "pause"_L1, false},
    {"play.fill"_L1, "play"_L1, false},
    {"text.badge.plus"_L1, "list-plus"_L1, false},
};

const Symbol* find(QStringView name)
{
    for (const Symbol& symbol : symbols) {
        if (name == symbol.name) {
            return &symbol;
        }
    }
    return nullptr;
}

// The drawing in black, ready to be tinted; strokes thicker for the bold weight.
QByteArray svgSource(const Symbol& symbol, Weight weight)
{
    static QHash<QString, QByteArray> sources;
    const QString key = symbol.file + (symbol.filled ? u"#filled"_s : QString())
        + (weight == Weight::Bold ? u"#bold"_s : QString());
    auto it = sources.constFind(key);
    if (it != sources.cend()) {
        return *it;
    }
    QFile file(u":/icons/"_s + symbol.file + u".svg"_s);
    QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    svg.replace("currentColor", "#000000");
    if (symbol.filled) {
        svg.replace("fill=\"none\"", "fill=\"#000000\"");
    }
    if (weight == Weight::Bold) {
        svg.replace("stroke-width=\"2\"", "stroke-width=\"2.75\"");
    }
    return *sources.insert(key, svg);
}

QImage render(const Symbol& symbol, QSize pixels, const QColor& color, Weight weight)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svgSource(symbol, weight));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

using Tint = std::variant<QColor, Theme::Color>;

class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(QString symbol, Tint tint, Weight weight)
        : m_symbol(std::move(symbol))
        , m_tint(tint)
        , m_weight(weight)
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        const QWidget* widget = painter->device()->devType() == QInternal::Widget
            ? static_cast<const QWidget*>(painter->device())
            : nullptr;
        QColor color = resolve(widget ? widget->palette() : QGuiApplication::palette());
        if (mode == QIcon::Disabled) {
            color = Theme::withOpacity(color, 0.35);
        }
        Icons::paint(*painter, m_symbol, rect, color, m_weight);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/, qreal scale) override
    {
        QColor color = resolve(QGuiApplication::palette());
        if (mode == QIcon::Disabled) {
            color = Theme::withOpacity(color, 0.35);
        }
        return Icons::pixmap(m_symbol, std::min(size.width(), size.height()), color, scale, m_weight);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_symbol, m_tint, m_weight); }

private:
    QColor resolve(const QPalette& palette) const
    {
        if (const QColor* fixed = std::get_if<QColor>(&m_tint)) {
            return *fixed;
        }
        return Theme::color(std::get<Theme::Color>(m_tint), palette);
    }

    QString m_symbol;
    Tint m_tint;
    Weight m_weight;
};

} // namespace

bool isKnown(QStringView symbol)
{
    return find(symbol) != nullptr;
}

QIcon icon(QStringView symbol, Theme::Color tint, Weight weight)
{
    return QIcon(new SymbolIconEngine(symbol.toString(), tint, weight));
}

QIcon icon(QStringView symbol, const QColor& tint, Weight weight)
{
    return QIcon(new SymbolIconEngine(symbol.toString(), tint, weight));
}

QPixmap pixmap(QStringView symbol, int size, const QColor& color, qreal devicePixelRatio, Weight weight)
{
    const Symbol* found = find(symbol);
    if (!found || size <= 0) {
        return {};
    }
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    const QString key = u"quarnel-symbol:%1:%2:%3:%4"_s.arg(found->name)
                            .arg(pixels)
                            .arg(color.rgba(), 8, 16)
                            .arg(weight == Weight::Bold ? 1 : 0);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        cached = QPixmap::fromImage(render(*found, QSize(pixels, pixels), color, weight));
        QPixmapCache::insert(key, cached);
    }
    cached.setDevicePixelRatio(devicePixelRatio);
    return cached;
}

void paint(QPainter& painter, QStringView symbol, const QRectF& rect, const QColor& color, Weight weight)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(symbol, static_cast<int>(std::ceil(side)), color, dpr, weight);
    if (image.isNull()) {
        return;
    }
    const QSizeF logical = image.deviceIndependentSize();
    const QPointF topLeft(rect.center().x() - logical.width() / 2, rect.center().y() - logical.height() / 2);
    painter.drawPixmap(topLeft, image);
}

} // namespace Icons
