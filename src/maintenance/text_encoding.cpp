/*
 * Decodes a file's bytes by trying UTF-8 first, with its mark stripped, and falling back to a
 * one-character-per-byte Windows-1252 reading when the UTF-8 decoder reports any error;
 * EncodingName turns the fallback flag into the name shown to the user.
 */
#include "maintenance/text_encoding.h"

#include <QStringDecoder>

namespace {

const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Windows-1252's characters for the bytes 0x80 to 0x9F; the five it leaves
// unassigned keep their own number.
constexpr char16_t HighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString FromWindows1252(const QByteArray &bytes)
{
    // The result always has exactly one character per byte, so the text is sized up front and
    // filled through its raw buffer.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = b >= 0x80 && b < 0xA0 ? QChar(HighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QString DecodeText(const QByteArray &bytes, bool *windows1252)
{
    const QByteArray body = bytes.startsWith(Utf8Mark) ? bytes.mid(Utf8Mark.size()) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(body);
    // The stateless decoder gets the whole body in one call, so a single invalid sequence anywhere
    // sends the entire body through FromWindows1252; the text is never a mix of both readings.
    const bool invalid = utf8.hasError();
    if (windows1252)
        *windows1252 = invalid;
    return invalid ? FromWindows1252(body) : text;
}

QString EncodingName(bool windows1252)
{
    return windows1252 ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8");
}
