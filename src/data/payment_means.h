#pragma once
// The means of payment a club starts with. A new database is made with
// them; an older one without any gets them offered at its first payment,
// so a payment never goes to a receipt without its means.
#include <QStringList>

namespace ds {
class Connection;
}

// "Numerário", "Multibanco", "Transferência Bancária", "Cheque",
// "Débito Directo", in the order they are offered.
QStringList UsualPaymentMeans();

// The statement that stores them in a new, empty pagamento_tipo.
QString UsualPaymentMeansInsert();

// Whether any means of payment is stored.
bool HasPaymentMeans(ds::Connection &db);

// Stores each usual means whose name is not stored yet; returns how many
// were added. Throws ds::DbError.
int AddUsualPaymentMeans(ds::Connection &db);
