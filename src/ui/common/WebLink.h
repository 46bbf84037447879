#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Addresses that come with a startup record (its website, its logo) are outside input: only an
// absolute http or https URL with a host, parsed strictly, is ever followed. A javascript:, file:
// or any other scheme, a relative reference or text that is no URL gives nothing.
namespace WebLink {

std::optional<QUrl> httpUrl(const std::optional<QString>& text);

} // namespace WebLink
