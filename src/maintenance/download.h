#pragma once
// HTTP(S) GET of the update location's files (libcurl). A transfer blocks
// its caller but lets window events run while it waits, and gives up soon
// on a silent or unreachable server, so a start without network goes on at
// once. HTTPS certificates are always verified.
#include <QByteArray>
#include <QString>

// The update location: a folder address ending in '/'. The build's default
// (HTTPS), or TESSELMAR_UPDATE_URL when set.
QString UpdateLocation();

// The body of a GET of `address`, or the empty text on any error (no
// answer, an HTTP error status, an unverifiable certificate...).
QString DownloadText(const QString &address);

// Downloads `address` into the file `path`, byte for byte. True when the
// body was not empty and the file was written; the file is replaced only
// by a complete body, never by a partial one, and never through a link.
bool DownloadFile(const QString &address, const QString &path);

// The body of a GET of `address`; false on any error.
bool DownloadBytes(const QString &address, QByteArray &body);
