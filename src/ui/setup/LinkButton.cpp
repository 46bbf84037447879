#include "setup/LinkButton.h"

#include "common/Icons.h"
#include "common/Theme.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

constexpr int spacing = 4;

} // namespace

LinkButton::LinkButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setFont(Theme::font(Theme::Font::Caption));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaint for the hover underline
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_url.isValid()) {
            QDesktopServices::openUrl(m_url);
        }
    });
}

void LinkButton::setUrl(const QUrl& url)
{
    m_url = url;
    setToolTip(url.toDisplayString());
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = metrics.height();
    return {metrics.horizontalAdvance(text()) + spacing + symbol + 4, metrics.height() + 4};
}

QSize LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor blue = Theme::color(Theme::Color::Blue, palette());
    if (isDown()) {
        blue = Theme::withOpacity(blue, 0.6);
    }
    const QFontMetrics metrics(font());
    const QRect content = rect().adjusted(2, 2, -2, -2);
    QFont textFont = font();
    textFont.setUnderline(underMouse() || hasFocus());
    painter.setFont(textFont);
    painter.setPen(blue);
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRect(content.left(), content.top(), textWidth, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
    // The symbol a little smaller than the line, like a glyph of the text.
    const int symbol = metrics.height();
    const QRectF symbolRect(content.left() + textWidth + spacing, content.top(), symbol, content.height());
    Icons::paint(painter, m_symbol, symbolRect.adjusted(1, 1, -1, -1), blue, Icons::Weight::Bold);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
