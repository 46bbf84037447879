#include "markdown/RendererTheme.h"

#include "common/Theme.h"

#include <QFontDatabase>
#include <QFontInfo>

using namespace Qt::StringLiterals;

namespace {

// The first installed face of those the page names for Chinese text, found once: the engine
// looks for each missing face before it reaches an installed one, for every run of text.
QString chineseTextFace()
{
    static const QString face = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& candidate : {u"PingFang SC"_s, u"Hiragino Sans GB"_s, u"Microsoft YaHei UI"_s,
                 u"Microsoft YaHei"_s, u"Noto Sans CJK SC"_s, u"Noto Sans SC"_s, u"Source Han Sans SC"_s,
                 u"Source Han Sans CN"_s, u"WenQuanYi Micro Hei"_s}) {
            if (installed.contains(candidate)) {
                return candidate;
            }
        }
        return QString();
    }();
    return face;
}

} // namespace

namespace RendererTheme {

QVariantMap forPalette(const QPalette& palette)
{
    using Theme::Color;
    const bool dark = Theme::isDark(palette);
    const QColor text = Theme::color(Color::Primary, palette);
    return {
        {u"dark"_s, dark},
        {u"text"_s, Theme::cssColor(text)},
        {u"secondary"_s, Theme::cssColor(Theme::color(Color::Secondary, palette))},
        {u"link"_s, Theme::cssColor(Theme::color(Color::Blue, palette))},
        {u"accent"_s, Theme::cssColor(Theme::color(Color::Orange, palette))},
        {u"border"_s, Theme::cssColor(Theme::color(Color::Separator, palette))},
        {u"codeBackground"_s, Theme::cssColor(Theme::withOpacity(text, dark ? 0.08 : 0.05))},
        {u"fontSize"_s, QFontInfo(Theme::font(Theme::Font::Body)).pixelSize()},
        {u"textFace"_s, chineseTextFace()},
        {u"codeFace"_s, QFontInfo(Theme::monospacedFont()).family()},
    };
}

} // namespace RendererTheme
