#include "SampleLogos.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace SampleLogos {

namespace {

QColor hue(int seed, int offset, int saturation = 190, int value = 230)
{
    return QColor::fromHsv((seed * 47 + offset) % 360, saturation, value);
}

QImage drawMark(int side, int seed)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;

    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    QLinearGradient background(0, 0, s, s);
    background.setColorAt(0, hue(seed, 0));
    background.setColorAt(1, hue(seed, 70, 210, 160));
    painter.fillPath(tile, background);

    // A glossy highlight and a few overlapping strokes, as marks tend to have.
    QRadialGradient gloss(QPointF(s * 0.3, s * 0.25), s * 0.7);
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(tile, gloss);
    for (int i = 0; i < 5; ++i) {
        const qreal angle = (seed + i) * 0.9;
        QPainterPath stroke;
        stroke.moveTo(s * (0.2 + 0.1 * i), s * 0.75);
        stroke.cubicTo(s * (0.5 + 0.3 * std::cos(angle)), s * (0.2 + 0.1 * std::sin(angle)), s * 0.8,
            s * (0.4 + 0.05 * i), s * (0.6 + 0.05 * i), s * 0.2);
        painter.setPen(QPen(hue(seed, 150 + 30 * i, 120, 250), s * 0.035, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(stroke);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(s * 0.68, s * 0.68), s * 0.12, s * 0.12);
    painter.end();

    // Photographic grain, which is what keeps real logo files from compressing to nothing.
    quint32 state = 2166136261U ^ static_cast<quint32>(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1664525U + 1013904223U;
            const int grain = static_cast<int>(state >> 29) - 4;
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0) {
                continue;
            }
            const auto clampTo = [alpha](int value) { return std::clamp(value, 0, alpha); };
            line[x] = qRgba(clampTo(qRed(pixel) + grain), clampTo(qGreen(pixel) + grain),
                clampTo(qBlue(pixel) + grain), alpha);
        }
    }
    return image;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffU;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

} // namespace

QByteArray png(int side, int seed)
{
    return encode(drawMark(side, seed), "png");
}

QByteArray jpeg(int side, int seed)
{
    QImage opaque(side, side, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, drawMark(side, seed));
    return encode(opaque, "jpeg", 85);
}

QByteArray ico(const QList<int>& sides, int seed)
{
    // Qt writes one image per icon file: take each one's directory entry and data and put them
    // into one file.
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    QByteArray directory;
    QByteArray data;
    const auto count = static_cast<int>(sides.size());
    for (const int side : sides) {
        const QByteArray single = encode(drawMark(side, seed), "ico");
        QByteArray entry = single.mid(headerSize, entrySize);
        const QByteArray image = single.mid(headerSize + entrySize);
        qToLittleEndian<quint32>(static_cast<quint32>(image.size()), entry.data() + 8);
        qToLittleEndian<quint32>(
            static_cast<quint32>(headerSize + entrySize * count + data.size()), entry.data() + 12);
        directory += entry;
        data += image;
    }
    QByteArray header(headerSize, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(count), header.data() + 4);
    return header + directory + data;
}

QByteArray svg(int seed, int width, int height)
{
    QByteArray text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" viewBox=\"0 0 512 512\">\n<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
          "<stop offset=\"0\" stop-color=\""
        + hue(seed, 0).name().toLatin1() + "\"/><stop offset=\"1\" stop-color=\""
        + hue(seed, 70, 210, 160).name().toLatin1()
        + "\"/></linearGradient></defs>\n<rect width=\"512\" height=\"512\" rx=\"112\" fill=\"url(#g)\"/>\n";
    // Outlined lettering and ornaments as exported by design tools: many short curve segments.
    for (int i = 0; i < 24; ++i) {
        text += "<path fill=\"#ffffff\" fill-opacity=\"0." + QByteArray::number(5 + i % 5) + "\" d=\"M"
            + QByteArray::number(96 + (i * 13) % 300) + " " + QByteArray::number(120 + (i * 29) % 260);
        for (int k = 0; k < 12; ++k) {
            const double a = (seed + i + k) * 0.7;
            text += " c" + QByteArray::number(12 * std::cos(a), 'f', 2) + " "
                + QByteArray::number(9 * std::sin(a), 'f', 2) + " "
                + QByteArray::number(20 * std::cos(a + 1), 'f', 2) + " "
                + QByteArray::number(18 * std::sin(a + 1), 'f', 2) + " " + QByteArray::number(8 + k % 3) + " "
                + QByteArray::number(6 - k % 4);
        }
        text += "z\"/>\n";
    }
    text += "<circle cx=\"348\" cy=\"348\" r=\"60\" fill=\"#ffffff\" fill-opacity=\"0.85\"/>\n</svg>\n";
    return text;
}

QByteArray pngDeclaring(int width, int height)
{
    QByteArray bytes = encode(drawMark(1, 0), "png");
    // Signature (8), IHDR length (4) and type (4), then width and height; the chunk's CRC covers
    // its type and its 13 data bytes.
    constexpr int ihdrType = 12;
    constexpr int ihdrData = 16;
    qToBigEndian<quint32>(static_cast<quint32>(width), bytes.data() + ihdrData);
    qToBigEndian<quint32>(static_cast<quint32>(height), bytes.data() + ihdrData + 4);
    qToBigEndian<quint32>(crc32(bytes.mid(ihdrType, 4 + 13)), bytes.data() + ihdrData + 13);
    return bytes;
}

} // namespace SampleLogos
