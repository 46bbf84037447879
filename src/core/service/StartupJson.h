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

// Which reader decoded a body. Ordinary bodies are read by a token reader of our own, without a
// QJsonDocument; whatever it is not sure of (invalid JSON among it, so that the error is Qt's) goes
// through QJsonDocument. The result is the same either way.
enum class JsonRoute { Tokens, Document };

template<class T>
struct RoutedDecode
{
    DecodeResult<T> result;
    JsonRoute route;
};

// As above; with `preferred` Document the token reader is not tried, for the tests and the fuzzer
// that compare the two.
RoutedDecode<TrustMRRResponse> decodeTrustMRRResponse(const QByteArray& body, JsonRoute preferred);
RoutedDecode<SingleResponse> decodeSingleResponse(const QByteArray& body, JsonRoute preferred);
RoutedDecode<Startup> decodeStartup(const QByteArray& body, JsonRoute preferred);
