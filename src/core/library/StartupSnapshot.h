#pragma once

#include "service/DecodeResult.h"
#include "service/Startup.h"

#include <QByteArray>

// A startup record as the library keeps it: JSON in the service's own shape, so the service's
// decoder reads it back to an equal record.
namespace StartupSnapshot {

QByteArray toJson(const Startup& record);
DecodeResult<Startup> fromJson(const QByteArray& json);

} // namespace StartupSnapshot
