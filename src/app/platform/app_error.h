#pragma once
// The till's one kind of failure: an exception that carries the French sentence a screen may show.
// Store validations raise InvalidArgument; everything else raises AppError or a subclass of it.

#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

class InvalidArgument : public AppError {
public:
    using AppError::AppError;
};

// The French sentence an AppError carries, or what any other exception says: for the console and for
// messages built around it.
inline QString messageOf(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->message();
    return QString::fromUtf8(error.what());
}
