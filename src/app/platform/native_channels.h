#pragma once
// Named channels to native code: a method called by name with JSON arguments. A channel without a
// handler fails every call the way a missing native implementation does, with MissingPluginError.

#include "platform/app_error.h"

#include <QString>

#include <functional>
#include <map>

#include <nlohmann/json.hpp>

class MissingPluginError : public AppError {
public:
    using AppError::AppError;
};

class NativeChannels {
public:
    using Handler = std::function<nlohmann::json(const QString& method, const nlohmann::json& arguments)>;

    void setHandler(const QString& channel, Handler handler);
    nlohmann::json invoke(const QString& channel, const QString& method,
                          const nlohmann::json& arguments = nullptr) const;

private:
    std::map<QString, Handler> handlers_;
};
