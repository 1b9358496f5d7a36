#pragma once
// What the report services share: the token every report request carries, the scope and request of a
// report on the till's sales, and the developer-console lines that show a report answer (status and a
// bounded excerpt of its body).

#include "platform/back_office_client.h"
#include "services/report_scope.h"

#include <QString>

#include <optional>

namespace report_requests {

// The session token in clear; AppError "Token manquant" when it is absent or empty.
QString requiredToken();

// The scope of a report on the till's sales, its open activity read in manual mode (AppError
// "Identifiant utilisateur manquant" without a user id). Nothing when manual mode has no open activity,
// which the diagnostic log says under `tag` ("Rapport journalier").
std::optional<ReportScope> salesScope(const QString& tag);

// A JSON GET of `path` filtered by `scope`, carrying `token`; the diagnostic log shows it under `tag`.
BackOfficeRequest scopedGet(const QString& path, const ReportScope& scope, const QString& token, const QString& tag);

// The answer's body as text for the console, cut after a few thousand characters. Bytes that are not
// valid in the answer's charset are shown as Latin-1 rather than hidden.
QString bodyExcerpt(const BackOfficeReply& reply, int maxCharacters = 4000);

// "<prefix>STATUS: 200" and "<prefix>BODY: ..." on the console.
void printReply(const QString& prefix, const BackOfficeReply& reply);

// A refusal's own words when the answer is a JSON object with a text "message", else "HTTP <status>".
QString refusalText(const BackOfficeReply& reply);

} // namespace report_requests
