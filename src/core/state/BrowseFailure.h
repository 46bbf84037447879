#pragma once

#include "service/FetchResult.h"

#include <QString>

// The user's words for why a list load or a lookup failed: one short line, shown under the fixed
// message. Empty where the failure says nothing a user can act on.
namespace BrowseFailure {

QString cause(const FetchError& error);

// `message`, and the cause on a line of its own when there is one.
QString withCause(const QString& message, const FetchError& error);

} // namespace BrowseFailure
