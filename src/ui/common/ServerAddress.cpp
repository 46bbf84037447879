#include "common/ServerAddress.h"

#include "service/TrustMRRService.h"

using namespace Qt::StringLiterals;

namespace ServerAddress {

namespace {

bool isHttp(const QUrl& url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

} // namespace

Verdict check(const QString& text, Service service)
{
    if (text.isEmpty()) {
        return Verdict::Empty;
    }
    // Strict parsing: whatever passes here is read the same way by the clients.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return Verdict::Invalid;
    }
    if (!isHttp(url)) {
        return Verdict::NotHttp;
    }
    if (url.host().isEmpty()) {
        return Verdict::NoHost;
    }
    if (service == Service::TrustMRR && url.scheme() == u"http"_s
        && !TrustMRRService::isThisMachine(url.host())) {
        return Verdict::PlainHttpToRemoteHost;
    }
    return Verdict::Usable;
}

QUrl developerPage(const QString& baseUrl)
{
    const QUrl base(baseUrl, QUrl::StrictMode);
    if (!base.isValid() || !isHttp(base) || base.host().isEmpty()) {
        return {};
    }
    // Only scheme, host and port: no user info, path, query or fragment of the API address.
    QUrl page;
    page.setScheme(base.scheme());
    page.setHost(base.host());
    page.setPort(base.port());
    page.setPath(u"/developers"_s);
    return page.isValid() ? page : QUrl();
}

} // namespace ServerAddress
