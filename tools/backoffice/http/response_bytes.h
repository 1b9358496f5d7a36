#pragma once
// The bytes of an HTTP/1.1 answer, written by hand so that every header is exactly what a fault or a
// test asks for (Qt would add or normalise some).

#include "http/http_exchange.h"

QByteArray responseBytes(const HttpResponse& response, bool keepAlive);
