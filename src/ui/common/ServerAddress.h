#pragma once

#include <QString>
#include <QUrl>

// What the address fields of the settings accept, and the pages derived from an address. Pure
// functions, so the rules are tested without a window.
namespace ServerAddress {

enum class Service {
    Ollama, // the model server: http or https, any host
    TrustMRR, // carries the API key: https, or plain http to this machine only
};

enum class Verdict {
    Usable,
    Empty,
    Invalid, // not a URL at all
    NotHttp, // another scheme, or none ("localhost:11434" reads as scheme "localhost")
    NoHost,
    PlainHttpToRemoteHost, // the key would travel unencrypted
};

Verdict check(const QString& text, Service service);

// The service's page that issues API keys: /developers on the base address's host, scheme and
// port; empty when the base address is no valid http(s) URL with a host.
QUrl developerPage(const QString& baseUrl);

} // namespace ServerAddress
