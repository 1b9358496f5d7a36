#pragma once
// What the report services share: the token every report request carries, and the developer-console
// lines that show a report answer (status and a bounded excerpt of its body).

#include "platform/back_office_client.h"

#include <QString>

namespace report_requests {

// The session token in clear; AppError "Token manquant" when it is absent or empty.
QString requiredToken();

// The answer's body as text for the console, cut after a few thousand characters. Bytes that are not
// valid in the answer's charset are shown as Latin-1 rather than hidden.
QString bodyExcerpt(const BackOfficeReply& reply, int maxCharacters = 4000);

// "<prefix>STATUS: 200" and "<prefix>BODY: ..." on the console.
void printReply(const QString& prefix, const BackOfficeReply& reply);

// A refusal's own words when the answer is a JSON object with a text "message", else "HTTP <status>".
QString refusalText(const BackOfficeReply& reply);

} // namespace report_requests
