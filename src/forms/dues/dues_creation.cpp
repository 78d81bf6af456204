#include "forms/dues/dues_creation.h"

int CriarQuotasAno(TDMDB &, const EnrolmentKey &, QDate, QDate, const DuesRequest &) { return 0; }

int CreateDuesForActivity(TDMDB &, qint64, qint64, const DuesRequest &, const DuesProgress &) { return -1; }
