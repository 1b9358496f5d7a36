#pragma once
// The form of a text that the product search compares: without accents and case ("Café" and "CAFE"
// both give "cafe"), with the ligatures of French spelled out ("Œuf" gives "oeuf").

#include <QString>

QString searchKey(const QString& text);
