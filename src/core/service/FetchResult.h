#pragma once

#include <QString>

#include <utility>
#include <variant>

struct FetchError
{
    enum class Kind {
        BadUrl, // no valid request URL from the base URL and the input
        InsecureUrl, // plain http to a host other than this machine: the key would travel in clear
        InvalidKey, // the key cannot be sent in a header (control characters)
        Transport, // connection refused, reset, TLS, host not found, ...
        Timeout, // no data for the idle timeout
        BadStatus, // anything but HTTP 200
        Decoding, // the body is not the expected JSON
        RedirectRefused, // a redirect to another origin
        Cancelled, // the client or its network manager went away before the answer
    };

    Kind kind;
    QString message; // for tests and diagnostics, never for users
};

template<class T>
class FetchResult
{
public:
    static FetchResult success(T value) { return FetchResult(std::in_place_index<0>, std::move(value)); }
    static FetchResult failure(FetchError error)
    {
        return FetchResult(std::in_place_index<1>, std::move(error));
    }
    static FetchResult failure(FetchError::Kind kind, QString message)
    {
        return failure(FetchError {kind, std::move(message)});
    }

    bool ok() const { return m_result.index() == 0; }
    const T& value() const { return std::get<0>(m_result); }
    const FetchError& error() const { return std::get<1>(m_result); }

private:
    template<std::size_t Index, class Arg>
    FetchResult(std::in_place_index_t<Index> index, Arg&& arg)
        : m_result(index, std::forward<Arg>(arg))
    { }

    std::variant<T, FetchError> m_result;
};
