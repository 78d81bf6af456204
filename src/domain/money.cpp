#include "domain/money.h"

#include <cmath>

qint64 ToCents(double amount) { return std::llround(amount * 100.0); }

double FromCents(qint64 cents) { return double(cents) / 100.0; }

qint64 DiscountedCents(qint64 cents, double discountPercent)
{
    // The discount in hundredths of a percent, so the product stays whole:
    // cents × (10000 − basis points) / 10000, rounded half up exactly.
    const qint64 basisPoints = std::llround(discountPercent * 100.0);
    const qint64 scaled = cents * (10000 - basisPoints);
    const qint64 whole = scaled / 10000, rest = scaled % 10000;
    if (rest >= 5000)
        return whole + 1;
    if (rest <= -5000)
        return whole - 1;
    return whole;
}
