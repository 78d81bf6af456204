#pragma once
// Texts of files written by other programs: UTF-8, with or without its
// mark, else Windows-1252, the encoding of older Windows programs.
#include <QByteArray>
#include <QString>

// The text of a file's bytes: UTF-8 (its mark dropped) when the bytes are
// valid UTF-8, else Windows-1252 (`windows1252` then true), so a file is
// never read with replacement characters.
QString DecodeText(const QByteArray &bytes, bool *windows1252 = nullptr);
// Every byte is one character; the five bytes Windows-1252 leaves
// unassigned become the control characters of the same number, as Windows
// reads them, so nothing is lost.
QString FromWindows1252(const QByteArray &bytes);
// The name of the encoding DecodeText used, as the user reads it.
QString EncodingName(bool windows1252);
