#pragma once
// The preferences the till reads or writes, by their stored names.

#include <QString>

namespace till_keys {

inline const QString kCompanyName = QStringLiteral("company_name");
inline const QString kCompanyAddress = QStringLiteral("company_address");
inline const QString kCompanyLogo = QStringLiteral("company_logo");
inline const QString kPhone = QStringLiteral("phone");
inline const QString kTvaEnabled = QStringLiteral("tva_enabled");
inline const QString kTvaRate = QStringLiteral("tva_rate");
inline const QString kActivityMode = QStringLiteral("mode_activite");
inline const QString kLastOnlineCheck = QStringLiteral("last_online_check");

// Per-merchant keys: the prefix followed by the user id. They outlive sign-out.
inline const QString kTableDraftsPrefix = QStringLiteral("table_drafts_");
inline const QString kTableServersPrefix = QStringLiteral("table_servers_");
inline const QString kTablesModePrefix = QStringLiteral("tables_mode_enabled_");

} // namespace till_keys
