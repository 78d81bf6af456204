#pragma once
// The questions asked before a row of a register is deleted, shared by its
// list window and its form. Each answers true when the row may go.
namespace ds {
class DataSet;
}

// "Deseja realmente Apagar o Registo "<nome>" da Base de Dados?"
bool ConfirmDeleteByName(ds::DataSet &t);
// The same for a payment method or option, adding that the fields using it
// will show empty.
bool ConfirmDeletePaymentEntry(ds::DataSet &t);
// A mail account, named by its address.
bool ConfirmDeleteMailAccount(ds::DataSet &t);
// An expense document, named by its number.
bool ConfirmDeleteDocument(ds::DataSet &t);
// A revenue, named by its type and date.
bool ConfirmDeleteRevenue(ds::DataSet &t);
// An activity: the general activity is refused with the protection message.
bool ConfirmDeleteActivity(ds::DataSet &t);
