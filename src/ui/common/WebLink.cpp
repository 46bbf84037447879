#include "common/WebLink.h"

using namespace Qt::StringLiterals;

namespace WebLink {

std::optional<QUrl> httpUrl(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "http"_L1 && scheme != "https"_L1) || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

} // namespace WebLink
