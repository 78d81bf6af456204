#pragma once
// Whether a text is a mail address a server can be given.
#include <QString>

// A simple address check: one "@" with text on both sides, a dot in the
// domain, no spaces, control characters or header punctuation.
bool IsPlausibleAddress(const QString &address);
