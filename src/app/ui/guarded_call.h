#pragma once
// Runs the work of an event handler (a bar's action, a button's slot) so that nothing it raises
// leaves the handler: an exception out of a slot ends the process. The error is written on the console
// with `where`; the result is the sentence to show the user, or nothing when the work succeeded.

#include <QString>

#include <functional>
#include <optional>

std::optional<QString> runGuarded(const QString& where, const std::function<void()>& work) noexcept;
