#pragma once

#include "service/FetchResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QString>

#include <chrono>
#include <optional>

// What a failed request says about its cause, read from the network stack's error and from the
// server's answer. Pure functions.
namespace ServiceErrors {

// The kind of a failure the network stack reports before or instead of an answer.
FetchError::Kind transportKind(QNetworkReply::NetworkError error);

// The server's own words from an error body: the "error" or "message" text of a JSON object
// ({"error": "..."}, {"error": {"message": "..."}}, {"message": "..."}), or a short plain-text body.
// One line of at most maxServerTextLength characters, without control or bidirectional
// formatting characters; empty when the body says nothing usable (HTML pages, other JSON).
inline constexpr qsizetype maxServerTextLength = 160;
QString serverText(const QByteArray& body, const QByteArray& contentType);

// The wait a Retry-After header asks for: delay seconds or an HTTP date (a date in the past is no
// wait). Nothing for an absent or malformed header.
std::optional<std::chrono::seconds> retryAfter(const QByteArray& header, const QDateTime& now);

} // namespace ServiceErrors
