#pragma once
// Amounts of money in whole cents: the one rounding rule for the totals,
// discounts, debts, payments and receipts. Amounts are stored as numbers
// with decimals; every sum and comparison goes through cents, so a due, its
// board, its list and its receipt never disagree by a cent.
#include <QtGlobal>

// The amount in cents, half a cent rounded away from zero.
qint64 ToCents(double amount);
double FromCents(qint64 cents);
// What an amount of `cents` comes to after `discountPercent` percent off,
// in cents, half a cent rounded up (17,50 € less 7 % is 16,28 €).
qint64 DiscountedCents(qint64 cents, double discountPercent);
