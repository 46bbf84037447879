#pragma once

#include <QString>

// Why a generate stream failed: a kind the application can explain to the user, the details it
// knows, and a text for tests and diagnostics.
struct StreamError
{
    enum class Kind {
        BadAddress, // the server address gives no usable URL
        ConnectionRefused, // nothing listens at the address
        HostNotFound, // the host name does not resolve
        Timeout, // no progress for the idle timeout
        Certificate, // the server's TLS certificate was refused
        HttpStatus, // an HTTP error status, with the server's own message when it sent one
        ServerError, // an error line in the middle of the answer
        TooLarge, // a line, or the whole answer, beyond what the client takes
        ConnectionLost, // the connection ended before the answer was complete
        NotHttp, // the answer is not HTTP, or its framing is broken
        Network, // any other network failure
    };

    Kind kind = Kind::Network;
    QString message; // for tests and diagnostics, in English
    QString detail; // the server's own words (HttpStatus, ServerError) or the certificate's problems
    int httpStatus = 0; // HttpStatus only
};
