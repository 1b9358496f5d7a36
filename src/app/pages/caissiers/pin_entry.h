#pragma once
// The digits of a 4-digit cashier code being typed: digits are added while fewer than four are there,
// the last one can be removed, and a fifth is never taken.

#include <QString>

class PinEntry {
public:
    static constexpr int kLength = 4;

    // Adds `digit` (0-9) unless the code is complete; true when it was taken.
    bool add(QChar digit)
    {
        if (isComplete() || !digit.isDigit() || digit.unicode() > '9')
            return false;
        code_.append(digit);
        return true;
    }
    // Removes the last digit; false when there was none.
    bool removeLast()
    {
        if (code_.isEmpty())
            return false;
        code_.chop(1);
        return true;
    }
    void clear() { code_.clear(); }

    const QString& code() const { return code_; }
    int size() const { return static_cast<int>(code_.size()); }
    bool isComplete() const { return code_.size() == kLength; }

private:
    QString code_;
};
