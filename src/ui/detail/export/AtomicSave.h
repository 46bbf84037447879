#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFileDevice>
#include <QString>

#include <optional>

// Saves a file whole or not at all: the bytes go to a temporary file beside it, which takes the
// file's place only once every byte is written, so a failure leaves what was there before.
class AtomicSave final
{
    Q_DECLARE_TR_FUNCTIONS(AtomicSave)

public:
    AtomicSave() = delete;

    // Why the bytes are not in the file, in our own words (see reasonFor); nothing once they are.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);
    // The sentence that tells a user which file was not written and why.
    static QString failureText(const QString& path, const QString& reason);

    // The usual causes of a failed save in words a user acts on: no space, no permission, a name
    // too long, a missing folder. `systemError` is the errno the failure left, 0 when unknown;
    // `systemText` the system's own words, kept only where no cause of ours fits.
    static QString reasonFor(QFileDevice::FileError error, int systemError, const QString& systemText = {});
};
