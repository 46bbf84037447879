#include "StandinLogos.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Colours and a shape from the name: stable across runs and platforms.
struct Look
{
    QColor background;
    QColor foreground;
    int shape = 0;
};

Look lookOf(const QString& seed)
{
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1);
    const auto byte = [&hash](int i) { return static_cast<unsigned char>(hash.at(i)); };
    const int hue = (byte(0) * 256 + byte(1)) % 360;
    return {QColor::fromHsv(hue, 150 + byte(2) % 80, 170 + byte(3) % 60),
        byte(4) % 3 == 0 ? QColor(0x1d, 0x1d, 0x1f) : QColor(Qt::white), byte(5) % 4};
}

void paintLogo(QPainter& painter, const Look& look, qreal size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.background);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    painter.setBrush(look.foreground);
    const qreal unit = size / 8;
    switch (look.shape) {
    case 0:
        painter.drawEllipse(QRectF(2 * unit, 2 * unit, 4 * unit, 4 * unit));
        break;
    case 1: {
        QPainterPath triangle;
        triangle.moveTo(4 * unit, 1.8 * unit);
        triangle.lineTo(6.4 * unit, 6 * unit);
        triangle.lineTo(1.6 * unit, 6 * unit);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    case 2:
        painter.drawRect(QRectF(2 * unit, 2 * unit, 1.4 * unit, 4 * unit));
        painter.drawRect(QRectF(4.6 * unit, 2 * unit, 1.4 * unit, 4 * unit));
        break;
    default:
        painter.drawEllipse(QRectF(1.8 * unit, 1.8 * unit, 4.4 * unit, 4.4 * unit));
        painter.setBrush(look.background);
        painter.drawEllipse(QRectF(3 * unit, 3 * unit, 2 * unit, 2 * unit));
        break;
    }
}

} // namespace

namespace StandinLogos {

QByteArray png(const QString& seed, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintLogo(painter, lookOf(seed), size);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray ico(const QString& seed)
{
    // ICONDIR, one ICONDIRENTRY, then the PNG it points at.
    const QByteArray image = png(seed, 32);
    QByteArray bytes(6 + 16, '\0');
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint16>(1, data + 2); // type: icon
    qToLittleEndian<quint16>(1, data + 4); // one image
    data[6] = 32; // width
    data[7] = 32; // height
    qToLittleEndian<quint16>(1, data + 10); // colour planes
    qToLittleEndian<quint16>(32, data + 12); // bits per pixel
    qToLittleEndian<quint32>(static_cast<quint32>(image.size()), data + 14);
    qToLittleEndian<quint32>(6 + 16, data + 18); // offset of the image
    return bytes + image;
}

QByteArray svg(const QString& seed)
{
    const Look look = lookOf(seed);
    const QString initial = seed.left(1).toUpper();
    return (uR"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"_s
            u"<rect width=\"64\" height=\"64\" rx=\"14\" fill=\""_s
        + look.background.name()
        + u"\"/><text x=\"32\" y=\"43\" font-family=\"sans-serif\" font-size=\"30\" "_s
          u"font-weight=\"bold\" text-anchor=\"middle\" fill=\""_s
        + look.foreground.name() + u"\">"_s + initial.toHtmlEscaped() + u"</text></svg>\n"_s)
        .toUtf8();
}

std::optional<Logo> logo(const QString& file)
{
    if (file.endsWith(u"-broken.png"_s)) {
        // Starts like a PNG, then stops: a half-uploaded file.
        return Logo {"image/png", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0@")};
    }
    if (file.endsWith(u"-gone.png"_s)) {
        return std::nullopt;
    }
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot <= 0) {
        return std::nullopt;
    }
    const QString slug = file.left(dot);
    const QStringView extension = QStringView(file).mid(dot + 1);
    if (extension == u"png") {
        return Logo {"image/png", png(slug, 64)};
    }
    if (extension == u"ico") {
        return Logo {"image/x-icon", ico(slug)};
    }
    if (extension == u"svg") {
        return Logo {"image/svg+xml", svg(slug)};
    }
    return std::nullopt;
}

} // namespace StandinLogos
