#pragma once
// Plain European-Portuguese words for the database server's errors people
// meet: what went wrong and what to do about it. The error report shows
// them beside the server's own words, which it keeps.
#include <QString>

// The explanation of a MariaDB error number (server or client library);
// empty for a number without one.
QString DatabaseErrorExplanation(int code);
