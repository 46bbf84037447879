#pragma once

#include "service/DecodeResult.h"
#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QByteArray>

// Strict decoders for the service's JSON bodies. Unknown keys are ignored; a required field that is
// missing or null fails; an optional one that is missing or null is absent; a value of the wrong JSON
// type fails wherever it is. Any failure fails the whole body: no partial records.
DecodeResult<TrustMRRResponse> decodeTrustMRRResponse(const QByteArray& body);
DecodeResult<SingleResponse> decodeSingleResponse(const QByteArray& body);
DecodeResult<Startup> decodeStartup(const QByteArray& body);
